# SPDX-License-Identifier: MIT
# Arguments are accepted and ignored.

load helpers

none=()
several=(alpha beta gamma)
help=(--help)
version=(--version)
options=(-h -V -- -)
empty=('')
not_utf8=($'\xff\xfe' $'caf\xe9' $'\x80')
many=($(seq 1000))

# greets_with LIST: the program given the arguments of the array LIST
# gives the same greeting and exit status as with none.
greets_with() {
	local -n args=$1
	to_pipe hello "${args[@]}"
	assert_greeting "arguments: $1"
}

@test "no arguments: the greeting, exit 0" { greets_with none; }
@test "several words: the greeting, exit 0" { greets_with several; }
@test "--help: the greeting, exit 0" { greets_with help; }
@test "--version: the greeting, exit 0" { greets_with version; }
@test "option-like arguments: the greeting, exit 0" { greets_with options; }
@test "one empty argument: the greeting, exit 0" { greets_with empty; }
@test "arguments that are not UTF-8: the greeting, exit 0" { greets_with not_utf8; }
@test "a thousand arguments: the greeting, exit 0" { greets_with many; }
