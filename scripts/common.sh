# Helpers shared by run.sh and test.sh; sourced, not run.

# Started through sudo by a user, the build and the program run as that user, never as
# root; only the package installation needs root.
as_user() {
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "${SUDO_USER}" != root ]; then
    local uid
    uid=$(id -u "$SUDO_USER")
    runuser -u "$SUDO_USER" -- env \
      ${XDG_RUNTIME_DIR:+XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"} \
      $( [ -z "${XDG_RUNTIME_DIR:-}" ] && [ -d "/run/user/$uid" ] && echo "XDG_RUNTIME_DIR=/run/user/$uid" ) \
      $( [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -S "/run/user/$uid/bus" ] && echo "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/$uid/bus" ) \
      "$@"
  else
    "$@"
  fi
}

# Configures one build tree with the given options (again when it exists, so that the
# options always hold) and builds it.
#   build_tree DIR [cmake options...]
build_tree() {
  local dir=$1; shift
  as_user cmake -S . -B "$dir" -G Ninja "$@" > /dev/null
  as_user cmake --build "$dir" -j "$(nproc)"
}
