# SPDX-License-Identifier: MIT
# Both orders of the two threads' ends, forced by the steering library,
# and the identifier the greeting carries.

setup() {
	load helpers
	needs_steering
}

@test "the worker runs only after the main thread has ended: greeting whole, exit 0" {
	export HT_HOOK_ORDER=worker-last
	for sink in to_file to_pipe; do
		: >"$STEER_LOG"
		$sink steered
		assert_greeting "$sink"
		assert_logged "worker started after the main thread ended"
	done
}

@test "the main thread ends only after the worker has ended: greeting whole, exit 0" {
	export HT_HOOK_ORDER=main-last
	for sink in to_file to_pipe; do
		: >"$STEER_LOG"
		$sink steered
		assert_greeting "$sink"
		assert_logged "main thread ended after the worker ended"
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
