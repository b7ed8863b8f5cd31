#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, from Debian's slurm-wlm and munge, for trying the
# suite's job-array recipe for real (the cluster tests use it). Run as root, from the project
# root:
#   bash tools/local_slurm.sh start   # prints SLURM_CONF=<path> once the node is idle
#   bash tools/local_slurm.sh stop    # ends every daemon start began (munged included)
# Everything lives in one scratch folder, scratch/slurm/ of the project unless VEMYX_SLURM_DIR
# names another: slurm.conf, the MUNGE key and socket, state, spool, logs and pid files. The
# system's own munge and Slurm set-up (/etc/munge, /etc/slurm, /run/munge) are never used, so a
# cluster here disturbs no other and several can run side by side (each picks free ports).
# Every client command needs SLURM_CONF=<path>: the MUNGE socket is named in that file.
# stop is safe to call twice, and when start failed half-way.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VEMYX_SLURM_DIR:-$PWD/scratch/slurm}
start_timeout=${VEMYX_SLURM_TIMEOUT:-60}
conf="$dir/slurm.conf"
daemons=(slurmd slurmctld munged) # stopped in this order: munged serves the other two

header="# A one-node cluster of tools/local_slurm.sh"

say() { echo "local_slurm: $*" >&2; }

# The pid a daemon's pid file names, if that process is still the daemon (a pid can be reused).
live_pid() {
  local pid
  pid=$(cat "$dir/run/$1.pid" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$1" ] || return 1
  # An ended daemon whose parent has not reaped it yet is no longer running.
  [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ] || return 1
  echo "$pid"
}

stop() {
  local name pid i
  for name in "${daemons[@]}"; do
    if pid=$(live_pid "$name"); then
      kill -TERM "$pid" 2>/dev/null || true
      for ((i = 0; i < 100; i++)); do
        live_pid "$name" >/dev/null || break
        sleep 0.1
      done
      if live_pid "$name" >/dev/null; then
        say "$name ($pid) did not end on TERM within 10 s: killed"
        kill -KILL "$pid" 2>/dev/null || true
      fi
    fi
    rm -f "$dir/run/$name.pid"
  done
}

tails() {
  local log
  for log in "$dir"/log/*.log; do
    [ -f "$log" ] || continue
    echo "--- last lines of $log:" >&2
    tail -n 15 "$log" >&2
  done
}

fail_start() {
  say "$*"
  tails
  stop
  exit 1
}

# A free TCP port: free when nothing listens there now (another cluster picks its own).
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    [ -z "$(ss -Htln "sport = :$port" 2>/dev/null)" ] && [ "$port" != "${1:-}" ] && break
  done
  echo "$port"
}

start() {
  [ "$(id -u)" -eq 0 ] || { say "start needs root: the daemons run as root here"; exit 1; }
  local program
  for program in munged slurmctld slurmd sinfo; do
    command -v "$program" >/dev/null || [ -x "/usr/sbin/$program" ] ||
      { say "$program is missing: install munge and slurm-wlm (bash tools/setup.sh)"; exit 1; }
  done
  for program in "${daemons[@]}"; do
    if live_pid "$program" >/dev/null; then
      say "$program already runs from $dir: run stop first"
      exit 1
    fi
  done
  PATH="$PATH:/usr/sbin"
  local node
  node=$(hostname -s)
  # The folder is made afresh: only one this script made (or an empty one) is ever removed.
  if [ -n "$(ls -A "$dir" 2>/dev/null)" ] && ! head -n 1 "$dir/slurm.conf" 2>/dev/null | grep -q "^$header"; then
    say "$dir holds files but no slurm.conf of this script: left as it is (choose another VEMYX_SLURM_DIR)"
    exit 1
  fi
  rm -rf "$dir"
  mkdir -p "$dir"/{munge,run,log,state,spool}
  dir=$(cd "$dir" && pwd)
  conf="$dir/slurm.conf"
  # Every folder above the socket's must let all users through, as munged requires.
  local up="$dir"
  while up=$(dirname "$up") && [ "$up" != / ]; do
    [ "$(($(stat -c %#a "$up") & 1))" -eq 1 ] ||
      { say "$up is closed to other users (mode $(stat -c %a "$up")): munged needs its socket's folders open to all (chmod o+x, or choose another VEMYX_SLURM_DIR)"; exit 1; }
  done
  # munged refuses a key another user could read, and a socket folder not everyone can enter
  # (every client, of any user, talks to it there).
  chmod 755 "$dir" "$dir/munge"
  mkdir -m 700 "$dir/key"
  dd if=/dev/urandom of="$dir/key/munge.key" bs=1024 count=1 status=none
  chmod 400 "$dir/key/munge.key"
  local socket="$dir/munge/munge.socket"
  munged --socket="$socket" --key-file="$dir/key/munge.key" --pid-file="$dir/run/munged.pid" \
    --log-file="$dir/log/munged.log" --seed-file="$dir/key/munged.seed" ||
    fail_start "munged did not start"

  local controller_port node_port hardware
  controller_port=$(free_port)
  node_port=$(free_port "$controller_port")
  # The node as slurmd sees it (CPUs, sockets, cores, threads), less its memory: a node that
  # claims more memory than it finds is drained.
  hardware=$(slurmd -C | head -n 1 | tr ' ' '\n' | grep -E '^(CPUs|Boards|SocketsPerBoard|CoresPerSocket|ThreadsPerCore)=' | tr '\n' ' ')
  : >"$dir/plugstack.conf"
  cat >"$conf" <<EOF
$header; everything in $dir.
ClusterName=vemyx
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
PlugStackConfig=$dir/plugstack.conf
# No cgroups and no accounting daemon on this machine.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
MpiDefault=none
MailProg=/bin/true
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
# Short waits: a test waits for the node, then for its jobs.
SlurmctldTimeout=30
SlurmdTimeout=30
MessageTimeout=10
MinJobAge=30
NodeName=$node NodeAddr=127.0.0.1 ${hardware}State=UNKNOWN
PartitionName=local Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF="$conf"
  slurmctld -f "$conf" || fail_start "slurmctld did not start"
  slurmd -f "$conf" || fail_start "slurmd did not start"
  local deadline=$((SECONDS + start_timeout)) state=""
  while ((SECONDS < deadline)); do
    state=$(sinfo -h -N -n "$node" -o %t 2>/dev/null || true)
    [ "$state" = idle ] && break
    for program in slurmctld slurmd munged; do
      live_pid "$program" >/dev/null || sleep 1 # the pid file may not be there yet
      live_pid "$program" >/dev/null || fail_start "$program ended while the node came up"
    done
    sleep 0.5
  done
  [ "$state" = idle ] ||
    fail_start "node $node not idle after ${start_timeout} s (sinfo: ${state:-no answer})"
  say "node $node idle (controller on port $controller_port, node on $node_port)"
  echo "SLURM_CONF=$conf"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *)
    echo "usage: bash tools/local_slurm.sh start|stop" >&2
    exit 64
    ;;
esac
