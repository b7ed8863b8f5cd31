#!/usr/bin/env bash
# The README's GNU parallel recipe, as it stands, over SSH to this machine (a private sshd on a
# loopback port, with its own host key and one authorized key): its suite folder must be the
# in-process suite's, byte for byte.
# usage: bash parallel_ssh_recipe_test.sh SOURCE_DIR PROGRAMS_DIR
# shellcheck source=tests/cluster/recipe_lib.sh
source "$(dirname "$0")/recipe_lib.sh"

command -v parallel >/dev/null || cannot_run "GNU parallel is not installed"
if [ ! -x /usr/sbin/sshd ] || ! command -v ssh >/dev/null || ! command -v ssh-keygen >/dev/null; then
  cannot_run "openssh-server and openssh-client are not installed"
fi
[ "$(id -u)" -eq 0 ] || cannot_run "a private sshd that logs in as this user needs root"

work=$(mktemp -d "${TMPDIR:-/tmp}/vemyx-ssh-test.XXXXXX")
ssh_dir="$work/ssh"
finish() {
  local status=$? pid
  if pid=$(cat "$ssh_dir/sshd.pid" 2>/dev/null) && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = sshd ]; then
    kill -TERM "$pid" || status=1
  fi
  [ "$status" -ne 0 ] && [ -f "$ssh_dir/sshd.log" ] && { echo "--- sshd's log:" >&2; tail -n 20 "$ssh_dir/sshd.log" >&2; }
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

parallel_recipe=$(recipe parallel-ssh)
in_process_suite "$work/in-process"

mkdir -m 700 "$ssh_dir"
ssh-keygen -q -t ed25519 -N '' -f "$ssh_dir/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$ssh_dir/user_key"
cp "$ssh_dir/user_key.pub" "$ssh_dir/authorized_keys"
# sshd's privilege separation needs its empty folder, which Debian's start-up scripts make.
mkdir -p /run/sshd
user=$(id -un)
started=no
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  [ -z "$(ss -Htln "sport = :$port" 2>/dev/null)" ] || continue
  cat >"$ssh_dir/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $port
HostKey $ssh_dir/host_key
PidFile $ssh_dir/sshd.pid
AuthorizedKeysFile $ssh_dir/authorized_keys
AllowUsers $user
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
# The keys' folder lies in the system's temporary folder, open to all (sticky): the keys
# themselves are private to this test.
StrictModes no
X11Forwarding no
AllowTcpForwarding no
PrintMotd no
CONF
  if /usr/sbin/sshd -f "$ssh_dir/sshd_config" -E "$ssh_dir/sshd.log"; then
    started=yes
    break
  fi
done
[ "$started" = yes ] || cannot_run "sshd does not start here: $(tail -n 3 "$ssh_dir/sshd.log" 2>/dev/null)"
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$ssh_dir/host_key.pub")" >"$ssh_dir/known_hosts"
cat >"$ssh_dir/config" <<CONF
Host vemyx-local
  HostName 127.0.0.1
  Port $port
  User $user
  IdentityFile $ssh_dir/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $ssh_dir/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
CONF
for ((i = 0; i < 50; i++)); do
  ssh -F "$ssh_dir/config" vemyx-local true 2>"$ssh_dir/ssh.err" && break
  sleep 0.2
done
ssh -F "$ssh_dir/config" vemyx-local true ||
  cannot_run "no SSH login to this machine: $(cat "$ssh_dir/ssh.err")"

make_study "$work/parallel"
# The hosts: this machine through the private sshd, two folders at a time.
echo "2/ssh -F $ssh_dir/config vemyx-local" >"$work/parallel/suite/hosts"
run_recipe "$work/parallel" "$parallel_recipe"
same_suites "$work/in-process" "$work/parallel"
# Every folder ran through the sshd, not beside it: one login for each, and the probe's.
logins=$(grep -c "Accepted publickey" "$ssh_dir/sshd.log" || true)
folders=$(wc -l <"$work/parallel/suite/vem-yx-suite/folders.txt")
[ "$logins" -gt "$folders" ] || fail "$logins SSH logins for $folders run folders"
