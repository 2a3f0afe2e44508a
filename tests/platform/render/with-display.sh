#!/bin/sh
# Runs a test that needs an X display: the current one, else a private Xvfb when xvfb-run is
# installed, else as it is (the OpenGL tests then skip themselves).
if [ -n "$DISPLAY" ] || ! command -v xvfb-run >/dev/null 2>&1; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
