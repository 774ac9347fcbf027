# SPDX-License-Identifier: MIT
# The manual page, hello-thread(1).

bats_require_minimum_version 1.5.0
load helpers

@test "groff formats the manual page without a single warning" {
	needs groff
	run --separate-stderr groff -man -ww -z "$MANPAGE"
	[[ $status -eq 0 && -z $stderr ]] || fail "groff: $stderr"
}

# rendered: man renders the page, with no word on stderr, into output.
rendered() {
	needs man
	run --separate-stderr env MANWIDTH=80 MANPAGER=cat man -l "$MANPAGE"
	[[ $status -eq 0 && -z $stderr ]] || fail "man: $stderr"
}

# The sections are data for one behaviour, a page man renders whole: a
# loop inside this one test.
@test "man renders every section" {
	rendered
	for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' DIAGNOSTICS EXAMPLES \
		'SEE ALSO'; do
		grep -qx "$section" <<<"$output" || fail "no $section section"
	done
}

@test "man shows the greeting as the program prints it" {
	rendered
	grep -qF "$GREETING_WORDS" <<<"$output" || fail "no greeting"
}

@test "man shows the error line of a refused creation" {
	rendered
	grep -qF 'ERROR; return code from pthread_create() is N' <<<"$output" ||
		fail "no error line"
}

@test "man shows the diagnostic of a failed write" {
	rendered
	grep -qF 'hello-thread: write error: ' <<<"$output" || fail "no diagnostic"
}

@test "man shows this build's version" {
	rendered
	grep -qE "^hello-thread $VERSION " <<<"$output" || fail "not version $VERSION"
}
