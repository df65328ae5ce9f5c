#pragma once
// Results of a modal run of the program's dialogs (QDialog::exec answers them).
enum TModalResult : int {
    mrNone = 0,   // not closed yet
    mrOk = 1,     // confirmed (Save, Ok, Insert)
    mrCancel = 2, // Cancel, Escape or the close box
};
