# SPDX-License-Identifier: MIT
# When memory runs out: the program refuses cleanly or greets, whatever
# the limit. Nothing that can fail for want of memory may be left until
# the worker exists, since nothing can be reported cleanly after that.

load helpers

# run_at OPTION KIB: the program under the usual stack limit and KIB KiB of
# the limit ulimit OPTION sets, traced: its exec, and its writes for
# assert_one_write. A seccomp filter stops it at those calls alone, which
# made each run three times faster (strace 6.1, Debian 12).
run_at() {
	to_file strace -f -qq --seccomp-bpf -s 256 -e trace=execve,write,writev -o "$BATS_TEST_TMPDIR/trace" \
		bash -c 'ulimit -s "$1" && ulimit "$2" "$3" && exec "$4"' - "$USUAL_STACK" "$1" "$2" "$PROGRAM"
}

greets_at() {
	run_at "$1" "$2"
	[[ $status -eq 0 && $out =~ $GREETING ]]
}

# assert_clean_end WHERE: the run ended in one of the three clean ways.
assert_clean_end() {
	if [[ $status -eq 0 ]]; then
		assert_greeting "$1"
		assert_one_write "stdout, $1"
	elif [[ $status -eq 255 ]]; then
		[[ $out =~ is\ ([0-9]+) ]] || true
		assert_refused "${BASH_REMATCH[1]:-a code}"
	elif [[ -z $out ]] && grep -qE "execve\(\"$PROGRAM\",.* = -1 " "$BATS_TEST_TMPDIR/trace"; then
		: # the kernel could not start it
	elif [[ -z $out && $status -eq 127 && $err == *"error while loading shared libraries"* ]]; then
		: # its loader could not map what it needs
	else
		show
		fail "$1: neither refused, greeted, nor unable to start"
	fi
}

# scan NAME OPTION: under any limit near the lowest that greets, of the
# limit ulimit OPTION sets, it refuses, greets in one write, or cannot
# start. The pages scanned are data for this one behaviour: the loop stays
# in one test.
scan() {
	local name=$1 option=$2 low high mid kib
	needs_real_limits
	needs strace
	# The lowest limit that greets differs from machine to machine:
	# found by bisection, to a page.
	low=4 high=65536
	greets_at "$option" $high || { show; fail "$name: no greeting even at $high KiB"; }
	while ((high - low > 4)); do
		mid=$(((low + high) / 8 * 4))
		if greets_at "$option" $mid; then high=$mid; else low=$mid; fi
	done
	echo "# $name: the lowest limit that greets is $high KiB" >&3
	for ((kib = high > 1028 ? high - 1024 : 4; kib <= high + 1024; kib += 4)); do
		run_at "$option" $kib
		assert_clean_end "$name at $kib KiB"
	done
}

# bats test_tags=cygwin-shell-lacks
@test "under any address-space limit (RLIMIT_AS) it refuses, greets in one write, or cannot start" { scan 'address space (RLIMIT_AS)' -v; }
# bats test_tags=cygwin-shell-lacks
@test "under any data limit (RLIMIT_DATA) it refuses, greets in one write, or cannot start" { scan 'data (RLIMIT_DATA)' -d; }
