# SPDX-License-Identifier: MIT
# When the worker cannot be created: the error line on stdout, exit 255.

load helpers

@test "a refused creation prints the library's code and exits 255" {
	needs_steering
	# Linux's numbers; the program prints whatever the library returns.
	for code in 11 1 22 12; do # EAGAIN EPERM EINVAL ENOMEM
		: >"$STEER_LOG"
		HT_HOOK_REFUSE=$code to_file steered
		assert_refused $code
		# One attempt: no retry, and nothing created.
		[[ $(<"$STEER_LOG") == refused ]] ||
			fail "expected one refused attempt, the steering library logged: $(cat "$STEER_LOG")"
	done
}

# Limits that make pthread_create fail for real, and limits of the same
# kind that leave room for one default stack, several times what the
# program was measured to need: where, which, and the ulimit settings.
# glibc sizes a thread's stack by RLIMIT_STACK, and a 1 GB stack does not
# fit in 200 MB of address space. musl ignores RLIMIT_STACK, but its static
# program starts in 200 KiB, where no thread's stack fits.
limits=(
	"glibc@* | refusing | ulimit -s 1000000 && ulimit -v 200000"
	"glibc@* | roomy    | ulimit -s $USUAL_STACK && ulimit -v 30000"
	"musl@*  | refusing | ulimit -v 200"
	"musl@*  | roomy    | ulimit -v 1000"
)

# run_limited KIND: the program under this runtime's limits of that kind.
run_limited() {
	needs_real_limits
	local row kind settings
	rows_here limits
	for row in "${rows[@]}"; do
		IFS='|' read -r kind settings <<<"$row"
		[[ $kind == "$1" ]] || continue
		to_pipe bash -c "$settings"' && exec "$@"' - "$PROGRAM"
		return
	done
	fail "no $1 limits for $RUNTIME"
}

@test "a creation refused for want of stack space prints EAGAIN and exits 255" {
	run_limited refusing
	assert_refused 11
}

@test "limits that leave room for a default stack still give the greeting" {
	run_limited roomy
	assert_greeting "under the roomy limits"
}

# What cmd.exe's %ERRORLEVEL% holds after a refusal, as measured under
# wine: MinGW-w64's runtime hands Windows main's -1 as it is; Cygwin ends
# the process with the status a POSIX parent sees.
errorlevels=(
	"msvcrt@* | -1"
	"cygwin@* | 255"
)

@test "cmd.exe sees a refusal as -1 from the MinGW-w64 build and 255 from the Cygwin build" {
	[[ $RUNS_UNDER == wine ]] || skip "cmd.exe runs here through wine, for a Windows build"
	needs_steering
	rows_here errorlevels
	[[ ${#rows[@]} -eq 1 ]] || fail "no one status measured for $RUNTIME: ${rows[*]}"
	local want=${rows[0]}
	# cmd expands %ERRORLEVEL% as it reads the line, before the program has
	# run, as Windows does and wine 10 does (wine 8 expanded it late):
	# !ERRORLEVEL!, under delayed expansion, is read when its echo runs.
	HT_HOOK_REFUSE=11 to_pipe start cmd /v:on /c "Z:${STEERED//\//\\} & echo ERRORLEVEL=!ERRORLEVEL!"
	local line
	refusal_line 11
	[[ $out == "${line}ERRORLEVEL=$want"$'\r\n' ]] || {
		show
		fail "expected the error line, then ERRORLEVEL=$want"
	}
	assert_logged refused
}
