"""The trajectory network and its weights file.

Network: three 1D convolutions over the per-point features (kernel 5, padding 2; the
second and third with stride 2, so time is subsampled by 4), each followed by ReLU; then
bidirectional LSTM layers; then a linear layer to the classes. Classes: 0 = CTC blank,
1-26 = a-z (letter case folded), 27-36 = 0-9.

Weights file ("trajectory.qvw"), all numbers little-endian:
  8 bytes   magic "QVTRAJ\\0\\0"
  uint32    format version (1)
  uint32    number of features, uint32 conv channels c1, c2, c3,
  uint32    LSTM hidden size, uint32 LSTM layers, uint32 classes
  uint32    number of tensors N
  N times:  uint32 name length, name bytes (UTF-8), uint32 dims, uint32 size per dim,
            float32 values in row-major order
  Tensors, in this order: conv{1,2,3}.weight (out, in, 5), conv{1,2,3}.bias;
  for each layer L and direction D in (fwd, bwd): lstm.L.D.w_ih (4H, in),
  lstm.L.D.w_hh (4H, H), lstm.L.D.b (4H; the two biases added), gate order i, f, g, o;
  out.weight (classes, 2H), out.bias.
"""
import struct

import torch
import torch.nn as nn

ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789"
MAGIC = b"QVTRAJ\0\0"
VERSION = 1


def encode(word):
    return [ALPHABET.index(c) + 1 for c in word.lower() if c in ALPHABET]


class TrajectoryNet(nn.Module):
    def __init__(self, num_features=8, c1=64, c2=128, c3=128, hidden=128, layers=2, dropout=0.0):
        """dropout: share of the values dropped while training, between the convolutions
        and the LSTM, between LSTM layers and before the output layer. It has no weights:
        the weights file and the forward pass are the same with or without it."""
        super().__init__()
        self.config = dict(num_features=num_features, c1=c1, c2=c2, c3=c3, hidden=hidden, layers=layers)
        self.drop = nn.Dropout(dropout)
        self.conv1 = nn.Conv1d(num_features, c1, 5, padding=2)
        self.conv2 = nn.Conv1d(c1, c2, 5, stride=2, padding=2)
        self.conv3 = nn.Conv1d(c2, c3, 5, stride=2, padding=2)
        self.lstm = nn.LSTM(c3, hidden, num_layers=layers, bidirectional=True, batch_first=True,
                            dropout=dropout if layers > 1 else 0.0)
        self.out = nn.Linear(2 * hidden, len(ALPHABET) + 1)

    @staticmethod
    def output_length(n):
        for _ in range(2):
            n = (n - 1) // 2 + 1
        return n

    def forward(self, x, lengths):
        """x: (batch, time, features) -> log-probabilities (time', batch, classes)."""
        h = x.transpose(1, 2)
        h = torch.relu(self.conv1(h))
        h = torch.relu(self.conv2(h))
        h = torch.relu(self.conv3(h))
        h = self.drop(h.transpose(1, 2))
        out_len = torch.tensor([self.output_length(int(n)) for n in lengths])
        packed = nn.utils.rnn.pack_padded_sequence(h, out_len, batch_first=True, enforce_sorted=False)
        h, _ = self.lstm(packed)
        h, _ = nn.utils.rnn.pad_packed_sequence(h, batch_first=True)
        logits = self.out(self.drop(h))
        return logits.log_softmax(-1).transpose(0, 1), out_len


def export_weights(model, path):
    cfg = model.config
    tensors = []
    for i in (1, 2, 3):
        conv = getattr(model, f"conv{i}")
        tensors.append((f"conv{i}.weight", conv.weight))
        tensors.append((f"conv{i}.bias", conv.bias))
    for layer in range(cfg["layers"]):
        for d, suffix in (("fwd", ""), ("bwd", "_reverse")):
            w_ih = getattr(model.lstm, f"weight_ih_l{layer}{suffix}")
            w_hh = getattr(model.lstm, f"weight_hh_l{layer}{suffix}")
            b = getattr(model.lstm, f"bias_ih_l{layer}{suffix}") + getattr(model.lstm, f"bias_hh_l{layer}{suffix}")
            tensors += [(f"lstm.{layer}.{d}.w_ih", w_ih), (f"lstm.{layer}.{d}.w_hh", w_hh), (f"lstm.{layer}.{d}.b", b)]
    tensors += [("out.weight", model.out.weight), ("out.bias", model.out.bias)]
    import os
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(MAGIC)
        f.write(struct.pack("<9I", VERSION, cfg["num_features"], cfg["c1"], cfg["c2"], cfg["c3"],
                            cfg["hidden"], cfg["layers"], len(ALPHABET) + 1, len(tensors)))
        for name, t in tensors:
            t = t.detach().float().contiguous()
            nb = name.encode()
            f.write(struct.pack("<I", len(nb)) + nb)
            f.write(struct.pack("<I", t.dim()) + struct.pack(f"<{t.dim()}I", *t.shape))
            f.write(t.numpy().astype("<f4").tobytes())
    os.replace(tmp, path)
