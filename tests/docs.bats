# SPDX-License-Identifier: MIT
# The documents: every relative link names a file that exists.

load helpers

@test "every relative link in README.md and docs/*.md names a file that exists" {
	local doc target path broken=()
	for doc in "$SOURCE_DIR"/README.md "$SOURCE_DIR"/docs/*.md; do
		# A link's text may span lines; its target follows "](" on one.
		while IFS= read -r target; do
			target=${target#](}
			target=${target%)}
			target=${target%%#*}
			[[ -n $target && ! $target =~ ^[a-z]+: ]] || continue
			path=$(dirname "$doc")/$target
			[[ -e $path ]] || broken+=("${doc#"$SOURCE_DIR"/}: $target")
		done < <(grep -oE '\]\([^)[:space:]]+\)' "$doc")
	done
	((${#broken[@]} == 0)) || fail "links to no file: ${broken[*]}"
}
