#!/bin/sh
# A stand-in engine that starts a helper process before it plays, as engines with helper
# processes do: forking_engine.sh PIDFILE ENGINE [ARGUMENT...]. The helper's id is appended to
# PIDFILE; the helper keeps the engine's output open, as a forked child does.
pidfile=$1
shift
sleep 60 2>/dev/null &
echo $! >>"$pidfile"
exec "$@"
