# SPDX-License-Identifier: MIT
# When memory runs out: the program refuses cleanly or greets, whatever
# the limit. Nothing that can fail for want of memory may be left until
# the worker exists, since nothing can be reported cleanly after that.

setup() {
	load helpers
}

# run_at KIB: the program under an 8 MiB stack limit and KIB KiB of
# address space, traced: its exec, and its writes for assert_one_write.
run_at() {
	to_file strace -f -qq -s 256 -e trace=execve,write,writev -o "$BATS_TEST_TMPDIR/trace" \
		bash -c 'ulimit -s 8192 && ulimit -v "$1" && exec "$2"' - "$1" "$PROGRAM"
}

greets_at() {
	run_at "$1"
	[[ $status -eq 0 && $out =~ $GREETING ]]
}

# assert_clean_end KIB: the run ended in one of the three clean ways.
assert_clean_end() {
	if [[ $status -eq 0 ]]; then
		assert_greeting "at $1 KiB"
		assert_one_write "stdout at $1 KiB"
	elif [[ $status -eq 255 ]]; then
		[[ $out =~ is\ ([0-9]+) ]] || true
		assert_refused "${BASH_REMATCH[1]:-a code}"
	elif [[ -z $out ]] && grep -qE "execve\(\"$PROGRAM\",.* = -1 " "$BATS_TEST_TMPDIR/trace"; then
		: # the kernel could not start it
	elif [[ -z $out && $status -eq 127 && $err == *"error while loading shared libraries"* ]]; then
		: # its loader could not map what it needs
	else
		show
		fail "at $1 KiB: neither refused, greeted, nor unable to start"
	fi
}

@test "under any address-space limit it refuses, greets in one write, or cannot start" {
	needs_real_limits
	needs strace
	# The lowest limit that greets differs from machine to machine: found
	# by bisection, to a page.
	local low=4 high=65536 mid kib
	greets_at $high || { show; fail "no greeting even at $high KiB"; }
	while ((high - low > 4)); do
		mid=$(((low + high) / 8 * 4))
		if greets_at $mid; then high=$mid; else low=$mid; fi
	done
	echo "# the lowest limit that greets: $high KiB" >&3
	for ((kib = high > 1028 ? high - 1024 : 4; kib <= high + 1024; kib += 4)); do
		run_at $kib
		assert_clean_end $kib
	done
}
