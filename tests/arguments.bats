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

@test "any argument list gives the same greeting and exit status" {
	for name in none several help version options empty not_utf8 many; do
		local -n args=$name
		to_pipe hello "${args[@]}"
		assert_greeting "arguments: $name"
	done
}
