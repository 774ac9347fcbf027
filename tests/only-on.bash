# SPDX-License-Identifier: MIT
# only_on PATTERN...: a case that holds on the platforms PATTERN names, as
# rows_here reads them, is a skip elsewhere, naming them. A case that
# begins with it, each PATTERN in single quotes, is judged by tests/concern
# before bats would start it.
only_on() {
	local pattern
	for pattern in "$@"; do
		[[ $RUNTIME@$HOST != $pattern ]] || return 0
	done
	skip "a case for $*"
}
