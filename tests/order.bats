# SPDX-License-Identifier: MIT
# Both orders of the two threads' ends, forced by the steering library,
# and the identifier the greeting carries.

load helpers

setup() {
	needs_steering
}

# Where it holds, the order forced, and what the steering library logs
# once it has.
orders=(
	"* | worker-last | worker started after the main thread ended"
	"* | main-last   | main thread ended after the worker ended"
)

@test "whichever thread ends last, into a file or a pipe: the greeting whole, the worker ending itself, exit 0" {
	local row order forced sink
	rows_here orders
	for row in "${rows[@]}"; do
		IFS='|' read -r order forced <<<"$row"
		for sink in to_file to_pipe; do
			: >"$STEER_LOG"
			HT_HOOK_ORDER=$order $sink steered
			assert_greeting "$order, $sink"
			assert_logged "$forced"
			assert_logged "worker ended itself"
		done
	done
}

@test "the printed number is the identifier that creation stored" {
	for order in "" worker-last main-last; do
		: >"$STEER_LOG"
		HT_HOOK_ORDER=$order to_pipe steered
		assert_greeting "order: ${order:-free}"
		assert_logged "created $id"
		# winpthreads numbers its threads; elsewhere the id is a pointer,
		# which is printed as a positive number.
		[[ $RUNTIME == msvcrt || $id -gt 0 ]] || fail "a pointer printed as $id"
	done
}
