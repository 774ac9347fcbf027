# SPDX-License-Identifier: MIT
# When the worker cannot be created: the error line on stdout, exit 255.

load helpers

# refused_with CODE: the library refuses creation with CODE; the program
# prints it on the error line and exits 255.
refused_with() {
	needs_steering
	HT_HOOK_REFUSE=$1 to_file steered
	assert_refused "$1"
	# One attempt: no retry, and nothing created.
	[[ $(<"$STEER_LOG") == refused ]] ||
		fail "expected one refused attempt, the steering library logged: $(cat "$STEER_LOG")"
}

# Linux's numbers; the program prints whatever the library returns.
@test "refused with EAGAIN: the error line and 255" { refused_with 11; }
@test "refused with EPERM: the error line and 255" { refused_with 1; }
@test "refused with EINVAL: the error line and 255" { refused_with 22; }
@test "refused with ENOMEM: the error line and 255" { refused_with 12; }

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

# limited KIND: the program under this runtime's limits of that kind.
limited() {
	needs_real_limits
	local row kind settings
	rows_here limits
	for row in "${rows[@]}"; do
		IFS='|' read -r kind settings <<<"$row"
		[[ $kind == "$1" ]] || continue
		to_pipe bash -c "$settings"' && exec "$@"' - "$PROGRAM"
		return
	done
	skip "no $1 limits measured for $RUNTIME@$HOST"
}

# bats test_tags=cygwin-shell-lacks
@test "under this runtime's limits with no room for a stack: refused with EAGAIN, the error line and 255" {
	limited refusing
	assert_refused 11
}

# bats test_tags=cygwin-shell-lacks
@test "under this runtime's limits with room for a default stack: the greeting" {
	limited roomy
	assert_greeting "under the roomy limits"
}

# What cmd.exe's %ERRORLEVEL% holds after a refusal, as measured under
# wine, from Linux and from Cygwin's shell: MinGW-w64's runtime hands
# Windows main's -1 as it is; Cygwin ends the process with the status a
# POSIX parent sees.
errorlevels=(
	"msvcrt@* | -1"
	"cygwin@* | 255"
)

# cmd_sees_refusal: cmd.exe, after a refusal, sees the error line and the
# status measured for this build's runtime.
cmd_sees_refusal() {
	needs_cmd
	needs_steering
	local row
	row_here errorlevels
	local want=$row
	# cmd expands %ERRORLEVEL% as it reads the line, before the program has
	# run, as Windows does and wine 10 does (wine 8 expanded it late):
	# !ERRORLEVEL!, under delayed expansion, is read when its echo runs.
	HT_HOOK_REFUSE=11 to_pipe start cmd /v:on /c "$(windows_path "$STEERED") & echo ERRORLEVEL=!ERRORLEVEL!"
	local line
	refusal_line 11
	[[ $out == "${line}ERRORLEVEL=$want$CMD_NL" ]] || {
		show
		fail "expected the error line, then ERRORLEVEL=$want"
	}
	assert_logged refused
}

@test "refused, from cmd.exe: the error line and this runtime's errorlevel" { cmd_sees_refusal; }
