# SPDX-FileCopyrightText: 2026 The Quillsend developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash
# The demo run of scripts/run --demo: Quillsend against the local test gateway,
# with a demo account and a small phone book in a throw-away profile.
# Sourced, not run.

# qs_demo_profile DIR PASSWORD: writes the demo's settings and phone book below
# DIR, laid out as the XDG folders qs_demo_environment points at.
qs_demo_profile() {
  local root=$1 password=$2
  local login
  # The program names the phone book after the account database's login
  # name, as id -un reads it, or "orvanto" when there is none.
  login=$(id -un 2>/dev/null) || login=
  [ -n "$login" ] || login=orvanto
  (
    umask 077
    mkdir -p "$root/config/Quillsend" "$root/data/Orvanto/Quillsend" "$root/runtime" "$root/cache" \
      "$root/Documents"
    # Clear text on purpose: the program reads it and stores it protected at
    # its next write; the account exists only in this run's gateway.
    printf '[Account]\nUsername=demo\nPassword=%s\n' "$password" >"$root/config/Quillsend/Quillsend.ini"
    # Documents (the send results' default folder) stays in the profile too.
    printf 'XDG_DOCUMENTS_DIR="%s/Documents"\n' "$root" >"$root/config/user-dirs.dirs"
    printf '"%s",44,"%s","%s"\r\n' \
      "Alice Walker" "07700 900123" "Friends;Work" \
      "Ben Carter" "07700 900456" "Friends" \
      "Chloe Davies" "07700 900789" "Work" \
      "Dan Evans" "07700 900321" "Family" \
      "Emma Foster" "07700 900654" "Family;Friends" \
      >"$root/data/Orvanto/Quillsend/$login.qpb"
  )
}

# qs_demo_environment DIR: the variables that point the program at the profile.
# The session bus leads nowhere, so the demo's password key goes into the
# profile rather than into the user's keyring.
qs_demo_environment() {
  local root=$1
  export XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data XDG_CACHE_HOME=$root/cache
  # A Wayland display named relative to the runtime folder keeps working from the new one.
  if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ] && [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY
  fi
  export XDG_RUNTIME_DIR=$root/runtime
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/no-bus
}

# qs_demo_run GATEWAY PROGRAM [arguments...]: starts the gateway with the demo
# account, then PROGRAM --server URL arguments... in the demo profile; ends the
# gateway and removes the profile when PROGRAM ends. Returns PROGRAM's status.
qs_demo_run() {
  local gateway=$1 program=$2
  shift 2
  (
    set -euo pipefail
    root=$(mktemp -d "${TMPDIR:-/tmp}/quillsend-demo.XXXXXXXX")
    gateway_pid=
    # shellcheck disable=SC2317  # run by the EXIT trap
    cleanup() {
      if [ -n "$gateway_pid" ]; then
        kill "$gateway_pid" 2>/dev/null || true
        wait "$gateway_pid" 2>/dev/null || true
      fi
      rm -rf "$root"
    }
    trap cleanup EXIT
    # A signal ends the run through the EXIT trap as well.
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM

    password=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
    qs_demo_profile "$root" "$password"
    # The gateway binds 127.0.0.1 only; its log holds the documents it
    # receives, demo password included, and goes with the profile.
    "$gateway" --account "demo:$password:50" --log "$root/gateway.log" >"$root/gateway.out" 2>&1 &
    gateway_pid=$!
    port=
    for _ in $(seq 100); do
      port=$(sed -n 's/^Listening on port \([0-9]*\)$/\1/p' "$root/gateway.out")
      [ -n "$port" ] && break
      kill -0 "$gateway_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -z "$port" ]; then
      echo "The test gateway did not start:" >&2
      cat "$root/gateway.out" >&2
      exit 1
    fi
    echo "Demo: Quillsend with the account \"demo\" (50 messages) on the test gateway at http://127.0.0.1:$port"
    echo "Demo: the profile is $root (removed when Quillsend ends); the gateway logs what it receives to gateway.log there"
    qs_demo_environment "$root"
    status=0
    "$program" --server "http://127.0.0.1:$port" "$@" || status=$?
    exit "$status"
  )
}
