# SPDX-License-Identifier: MIT
# The manual page, hello-thread(1).

bats_require_minimum_version 1.5.0
load helpers

@test "the manual page formats without a single groff warning" {
	needs groff
	run --separate-stderr groff -man -ww -z "$MANPAGE"
	[[ $status -eq 0 && -z $stderr ]] || fail "groff: $stderr"
}

@test "man renders every section, with the greeting as the program prints it" {
	needs man
	run --separate-stderr env MANWIDTH=80 MANPAGER=cat man -l "$MANPAGE"
	[[ $status -eq 0 && -z $stderr ]] || fail "man: $stderr"
	for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' DIAGNOSTICS EXAMPLES \
		'SEE ALSO'; do
		grep -qx "$section" <<<"$output" || fail "no $section section"
	done
	grep -qF 'Hello World! thread id:  ' <<<"$output" || fail "no greeting"
	grep -qF 'ERROR; return code from pthread_create() is N' <<<"$output" ||
		fail "no error line"
	grep -qF 'hello-thread: write error: ' <<<"$output" || fail "no diagnostic"
	grep -qE "^hello-thread $VERSION " <<<"$output" || fail "not version $VERSION"
}
