# SPDX-License-Identifier: MIT
# When memory runs out: the program refuses cleanly or greets, whatever
# the limit. Nothing that can fail for want of memory may be left until
# the worker exists, since nothing can be reported cleanly after that.

load helpers

# The limits scanned: where, what each limits, and the ulimit option that
# sets it.
limits=(
	"* | address space (RLIMIT_AS) | -v"
	"* | data (RLIMIT_DATA)        | -d"
)

# run_at OPTION KIB: the program under the usual stack limit and KIB KiB of
# the limit ulimit OPTION sets, traced: its exec, and its writes for
# assert_one_write.
run_at() {
	to_file strace -f -qq -s 256 -e trace=execve,write,writev -o "$BATS_TEST_TMPDIR/trace" \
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

@test "under any address-space or data limit it refuses, greets in one write, or cannot start" {
	needs_real_limits
	needs strace
	local row name option low high mid kib
	rows_here limits
	for row in "${rows[@]}"; do
		IFS='|' read -r name option <<<"$row"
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
	done
}
