# SPDX-License-Identifier: MIT
# The documents: every relative link names a file that exists, and a
# heading there where it names one; every path written in backticks
# exists; and the exit statuses a user reads are those the tests measure.

load helpers

# docs: README.md and docs/*.md.
docs=("$SOURCE_DIR"/README.md "$SOURCE_DIR"/docs/*.md)

# slugs DOC: the anchors of DOC's headings, a line each, as GitHub makes
# them: lower case, punctuation dropped, blanks made hyphens.
slugs() {
	sed -n 's/^#\{1,6\} \(.*\)$/\1/p' "$1" | tr '[:upper:]' '[:lower:]' |
		sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

@test "every relative link in README.md and docs/*.md names a file that exists, and a heading there" {
	local doc link target anchor path broken=()
	for doc in "${docs[@]}"; do
		# A link's text may span lines; its target follows "](" on one.
		while IFS= read -r link; do
			link=${link#](}
			link=${link%)}
			[[ ! $link =~ ^[a-z]+: ]] || continue
			target=${link%%#*}
			path=$doc
			[[ -z $target ]] || path=$(dirname "$doc")/$target
			if [[ ! -e $path ]]; then
				broken+=("${doc#"$SOURCE_DIR"/}: $link")
			elif [[ $link == *#* && $path == *.md ]]; then
				anchor=${link#*#}
				slugs "$path" | grep -qxF "$anchor" || broken+=("${doc#"$SOURCE_DIR"/}: $link (no such heading)")
			fi
		done < <(grep -oE '\]\([^)[:space:]]+\)' "$doc")
	done
	((${#broken[@]} == 0)) || fail "links to nothing: ${broken[*]}"
}

@test "every path of the tree written in backticks in the documents exists" {
	local doc path missing=()
	for doc in "${docs[@]}" "$SOURCE_DIR/man/hello-thread.1.in"; do
		while IFS= read -r path; do
			path=${path//\`/}
			# A pattern or a placeholder names no one file.
			[[ $path != *[*A-Z]* || $path == *CMakeLists.txt ]] || continue
			[[ -e $SOURCE_DIR/$path ]] || missing+=("${doc#"$SOURCE_DIR"/}: $path")
		done < <(grep -oE '`(\.ci|src|tests|cmake|docs|man|bench|packaging)/[^` ]*`' "$doc")
	done
	((${#missing[@]} == 0)) || fail "no such path: ${missing[*]}"
}

# The statuses cmd.exe sees after a refusal, as refusal.bats measures them.
errorlevel() {
	source <(sed -n '/^errorlevels=(/,/^)/p' "$SOURCE_DIR/tests/refusal.bats")
	local RUNTIME=$1 HOST=Linux
	rows_here errorlevels
	((${#rows[@]} == 1)) || fail "refusal.bats measures no one status for $1"
	echo "${rows[0]}"
}

@test "the README and the manual page give the refusal's statuses as the refusal test measures them" {
	local cygwin msvcrt row
	cygwin=$(errorlevel cygwin)
	msvcrt=$(errorlevel msvcrt)
	row=$(grep -F '| the worker could not be created' "$SOURCE_DIR/README.md")
	[[ $row == *"| 255 | $cygwin | $msvcrt |" ]] ||
		fail "README's refusal row, expected 255, $cygwin, $msvcrt in its status columns: $row"
	grep -qF "sees $cygwin from the Cygwin build and ${msvcrt//-/\\-} from the MinGW-w64 build" \
		"$SOURCE_DIR/man/hello-thread.1.in" ||
		fail "the manual page does not say cmd.exe sees $cygwin from the Cygwin build and $msvcrt from the MinGW-w64 build"
}
