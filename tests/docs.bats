# SPDX-License-Identifier: MIT
# The documents: every relative link names a file that exists, and a
# heading there where it names one; every path of the tree they write
# exists; every case they cite by its name is a test; every code file
# names its licence; the exit statuses a user reads are those the tests
# measure; and the README's version is the build's.

load helpers

# docs: README.md and docs/*.md.
docs=("$SOURCE_DIR"/README.md "$SOURCE_DIR"/docs/*.md)
manual=$SOURCE_DIR/man/hello-thread.1.in

# slugs DOC: the anchors of DOC's headings, a line each, as GitHub makes
# them: lower case, punctuation dropped, blanks made hyphens.
slugs() {
	sed -n 's/^#\{1,6\} \(.*\)$/\1/p' "$1" | tr '[:upper:]' '[:lower:]' |
		sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

# spans DOC: each code span of a Markdown DOC, a line each, without its
# backticks; a span may run across a line break.
spans() {
	tr '\n' ' ' <"$1" | grep -oE '`[^`]+`' | tr -d '`'
}

# words DOC: each word the manual page DOC sets in bold or italics, a line
# each, roff's escapes undone: the arguments of .B, .I, .BR, .IR and the
# like, and \fB or \fI spans.
words() {
	{
		sed -n 's/^\.[BI][BIR]\{0,1\} \(.*\)$/\1/p' "$1"
		grep -oE '\\f[BI][^\\]*' "$1" | cut -c4-
	} | sed 's/\\%//g; s/\\-/-/g; s/"/ /g' | tr ' ' '\n' | sed 's/[,.:;)]*$//'
}

# Where a relative path of another tree starts: a build tree, the
# sibling folder shared/, an installation prefix's bin/ and share/, the
# Cygwin toolchain's wine/, and glibc's sources.
elsewhere='^(build|build-[^/]*|_build|shared|bin|share|wine|misc)(/|$)'
# The file names of other trees, written bare: two files of a build tree,
# and newlib's header.
foreign=(config.bash compile_commands.json features.h)

# tree_path WORD: whether WORD is a path of the source tree. It is one
# when it has a slash, or ends in one of the tree's own kinds of file
# (CMakeLists.txt, README.md, steer.c); it is none when it is absolute,
# a pattern (* or …), a placeholder (a part in capitals, such as PRESET,
# or in angle brackets), a variable or an assignment, or when it starts
# in another tree.
tree_path() {
	local word=$1 part
	[[ $word == */* || $word =~ \.(md|txt|json|cmake|bats|bash|c|cpp|h|py|supp|toml|in|svg)$ ]] || return 1
	[[ $word != /* && $word != *[*…\$=\<\>@\(]* ]] || return 1
	[[ ! $word =~ $elsewhere ]] || return 1
	for part in ${word//\// }; do
		[[ ! $part =~ ^[A-Z][A-Z_]+$ ]] || return 1
	done
	[[ " ${foreign[*]} " != *" $word "* ]]
}

# exists WORD: a path from the tree's root, or a bare file name that some
# file of the tree has.
exists() {
	if [[ $1 == */* ]]; then
		[[ -e $SOURCE_DIR/$1 ]]
	else
		[[ -e $SOURCE_DIR/$1 ]] ||
			[[ -n $(find "$SOURCE_DIR" -path "$SOURCE_DIR/build*" -prune -o -name "$1" -print -quit) ]]
	fi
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

@test "every path of the tree in backticks in README.md and docs/*.md exists" {
	local doc span missing=()
	for doc in "${docs[@]}"; do
		while IFS= read -r span; do
			# A span with a blank is a command or a phrase, not a path.
			[[ $span != *' '* ]] && tree_path "$span" || continue
			exists "$span" || missing+=("${doc#"$SOURCE_DIR"/}: $span")
		done < <(spans "$doc")
	done
	((${#missing[@]} == 0)) || fail "no such path: ${missing[*]}"
}

@test "every path of the tree the manual page sets in bold or italics exists" {
	local word missing=()
	while IFS= read -r word; do
		tree_path "$word" || continue
		exists "$word" || missing+=("$word")
	done < <(words "$manual")
	((${#missing[@]} == 0)) || fail "no such path in the manual page: ${missing[*]}"
}

# A document cites a case as its concern's file in backticks followed by
# the case's name in double quotes, e.g. `tests/docs.bats` "every code
# file git tracks carries an SPDX-License-Identifier line".
@test "every case a document cites by its name is a test of its concern" {
	local doc concern name cited=0 missing=()
	for doc in "${docs[@]}"; do
		while IFS=$'\t' read -r concern name; do
			cited=$((cited + 1))
			"$SOURCE_DIR/tests/list" "$concern" | grep -qxF "$concern: $name" ||
				missing+=("${doc#"$SOURCE_DIR"/}: $concern \"$name\"")
		done < <(tr '\n' ' ' <"$doc" | tr -s ' ' |
			grep -oE '`tests/[a-z0-9-]+\.bats`,? "[^"]+"' |
			sed -E 's/^`tests\/([a-z0-9-]+)\.bats`,? "(.*)"$/\1\t\2/')
	done
	((cited > 0)) || fail "no document cites a case: the check reads nothing"
	((${#missing[@]} == 0)) || fail "no such case: ${missing[*]}"
}

# Code is every file git tracks but the documents, the pictures, and the
# settings whose formats have no comments or need none.
@test "every code file git tracks carries an SPDX-License-Identifier line" {
	needs git
	git -C "$SOURCE_DIR" rev-parse --show-toplevel >/dev/null 2>&1 ||
		skip "the source tree is no git checkout"
	local file bare=()
	while IFS= read -r file; do
		case $file in
		*.md | *.svg | LICENSE | packaging/changelog | packaging/copyright) continue ;;
		.gitignore | .clang-format | .clang-tidy | CMakePresets.json) continue ;;
		esac
		grep -q 'SPDX-License-Identifier: ' "$SOURCE_DIR/$file" || bare+=("$file")
	done < <(git -C "$SOURCE_DIR" ls-files)
	((${#bare[@]} == 0)) || fail "no SPDX-License-Identifier line: ${bare[*]}"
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
	local cygwin msvcrt said doc
	cygwin=$(errorlevel cygwin)
	msvcrt=$(errorlevel msvcrt)
	said="sees $cygwin from the Cygwin build and $msvcrt from the MinGW-w64 build"
	for doc in "$SOURCE_DIR/README.md" "$manual"; do
		# Read as prose: the lines joined, and roff's \- a hyphen.
		tr '\n' ' ' <"$doc" | tr -s ' ' | sed 's/\\-/-/g' | grep -qF "$said" ||
			fail "${doc#"$SOURCE_DIR"/} does not say that cmd.exe $said"
	done
}

@test "the README gives the project's version" {
	grep -qF "version $VERSION;" "$SOURCE_DIR/README.md" ||
		fail "the README does not give version $VERSION"
}
