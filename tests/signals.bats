# SPDX-License-Identifier: MIT
# Once the main thread has ended, the process still answers signals: the
# worker, held in its write by a full pipe, is ended at once by SIGINT or
# SIGTERM, and stopped and continued, it greets once and exits 0. The
# worker takes every signal then, with the mask it was created with.

load helpers

setup() {
	[[ $RUNS_UNDER != wine ]] ||
		skip "a Linux signal reaches wine, not the Windows program's runtime"
	needs_steering
	pid= reader=
}

# The held program and the pipe's reader end with the case, however it
# ends: left to run, they would hold bats and ctest after a failure.
teardown() {
	stop "$pid"
	stop "$reader"
}

# stop PID: the process PID, if any, killed and waited for.
stop() {
	[[ -n $1 ]] || return 0
	kill -s KILL "$1" 2>/dev/null || true
	wait "$1" 2>/dev/null || true
}

# How the pipe is filled, where: until a writer blocks, which is then
# ended; or, in Cygwin's own shell, with exactly what its pipe holds,
# 64 KiB, since there a writer ended in a blocked write leaves the pipe
# refusing every later write with EACCES (both measured under wine).
fills=(
	"glibc@* musl@* other@* | until-full"
	"cygwin@CYGWIN          | 65536"
)

# held: the steered program, its worker let run only once the main thread
# has ended, started into a pipe that is full already, with SIGINT and
# SIGTERM as a shell's foreground job has them; sets pid, and returns once
# the worker has started. The pipe's reader drains it into drained once
# drain is called.
held() {
	local pipe go=$BATS_TEST_TMPDIR/go shell=$BASHPID
	rm -f "$go"
	: >"$STEER_LOG"
	# The reader is a bash of its own: a subshell of this one would keep
	# bats' output open through the copies bash keeps of it. It waits
	# only as long as this case's shell lives.
	exec {pipe}> >(exec "$BASH" -c '
		while [[ ! -e $1 ]]; do
			kill -0 "$3" 2>/dev/null || exit
			sleep 0.05
		done
		exec cat >"$2"' reader "$go" "$BATS_TEST_TMPDIR/drained" "$shell" 3>&- 4>&-)
	reader=$!
	# Newlines only, so that a write cut short leaves whole lines.
	rows_here fills
	((${#rows[@]} == 1)) || fail "no one way to fill a pipe for $RUNTIME@$HOST"
	if [[ ${rows[0]} == until-full ]]; then
		timeout 1 yes '' >&$pipe 3>&- || true
	else
		yes '' | head -c "${rows[0]}" >&$pipe 3>&-
	fi
	steered_command
	HT_HOOK_ORDER=worker-last env --default-signal=INT,TERM \
		"${EMULATOR[@]}" "${cmd[@]}" >&$pipe 2>"$BATS_TEST_TMPDIR/err" 3>&- {pipe}>&- &
	pid=$!
	exec {pipe}>&-
	# Its start may take seconds under an emulator; once it has created
	# its worker, the main thread has only to end itself.
	within 20 logged_or_ended '^created ' || true
	within 5 logged_or_ended '^worker started after the main thread ended$' || true
	if ! grep -qxF 'worker started after the main thread ended' "$STEER_LOG" && ended; then
		reap
		fail "it ended, status $status, before its worker started; log: $(cat "$STEER_LOG"); stderr: $(cat "$BATS_TEST_TMPDIR/err")"
	fi
	assert_logged 'worker started after the main thread ended'
	# Time to reach its write, where it stays: the pipe holds no more.
	sleep 0.5
	! ended || {
		drain
		fail "the program ended with the pipe full, status $status: it was never held; stderr: $(cat "$BATS_TEST_TMPDIR/err")"
	}
}

# drain: the reader reads the pipe to its end, into the file drained;
# sets status to the program's, which must end within 10 s.
drain() {
	touch "$BATS_TEST_TMPDIR/go"
	within 10 ended || fail "it did not end within 10 s of its pipe being drained"
	reap
	wait "$reader" || true
	reader=
}

# reap: sets status to the ended program's.
reap() {
	status=0
	wait "$pid" || status=$?
	pid=
}

# within SECONDS CMD...: CMD succeeds within SECONDS, tried every 50 ms.
# The clock, not a count of tries: in Cygwin's shell each try takes a
# good part of a second.
within() {
	local end=$((SECONDS + $1))
	until "${@:2}"; do
		((SECONDS < end)) || return 1
		sleep 0.05
	done
}

# ended: the program has ended.
ended() {
	! kill -0 "$pid" 2>/dev/null
}

# logged_or_ended PATTERN: the steering library has logged a line that
# PATTERN matches, or the program has ended.
logged_or_ended() {
	grep -qE "$1" "$STEER_LOG" || ended
}

# ended_by SIGNAL: SIGNAL ends the held program at once, by that signal,
# and it never greets.
ended_by() {
	local number
	held
	kill -s "$1" "$pid"
	if ! within 10 ended; then
		drain
		fail "SIG$1 did not end it within 10 s; drained, it exited $status"
	fi
	drain
	number=$(kill -l "$1")
	[[ $status -eq $((128 + number)) ]] ||
		fail "expected the end by SIG$1, status $((128 + number)), got $status"
	! grep -q Hello "$BATS_TEST_TMPDIR/drained" || fail "it greeted after SIG$1"
}

@test "SIGINT while its worker waits to write: the end at once, by SIGINT" { ended_by INT; }
@test "SIGTERM while its worker waits to write: the end at once, by SIGTERM" { ended_by TERM; }

@test "stopped and continued while its worker waits to write: one greeting, exit 0" {
	held
	kill -s STOP "$pid"
	sleep 0.5
	kill -s CONT "$pid"
	drain
	# The filler's empty lines dropped, by sed: bash's own patterns take
	# seconds over 64 KiB.
	sed '/^$/d' "$BATS_TEST_TMPDIR/drained" >"$BATS_TEST_TMPDIR/greeting"
	read_exactly out "$BATS_TEST_TMPDIR/greeting"
	read_exactly err "$BATS_TEST_TMPDIR/err"
	assert_greeting "stopped and continued in its write"
}
