# SPDX-License-Identifier: MIT
# Installed and then removed, the program leaves nothing behind: from
# source, by the uninstall target, and from the .deb, by dpkg.

load helpers

# The install writes its manifest, which the uninstall target reads, into
# the build tree; so it is made from a build of this file's own, which
# nothing else installs from or packages.
setup_file() {
	scratch_build "$SOURCE_DIR" "$BATS_FILE_TMPDIR/build" -DBUILD_TESTING=OFF
}

setup() {
	cd "$BATS_TEST_TMPDIR"
	build=$BATS_FILE_TMPDIR/build
}

# What an install from source puts under its prefix: the README's list,
# the indented lines after "Under the prefix it installs", the program
# first (with .exe on Cygwin; MinGW-w64's flat layout is its own row).
# The removal takes the project's own folder away with the files; bin/,
# share/man/man1/ and share/doc/ are every program's.
readme_files=$(awk '/^Under the prefix it installs/ { list = 1; next }
	list && /^    / { print substr($0, 5); listed = 1; next }
	listed { exit }' "$SOURCE_DIR/README.md" | xargs)
unix_program=${readme_files%% *}
unix_files=${readme_files#* }
own_folder=share/doc/hello-thread
# Each layout's files, and its own folder, or - where it has none.
layouts=(
	"msvcrt@*               | hello-thread.exe README.md LICENSE | -"
	"cygwin@*               | $unix_program.exe $unix_files | $own_folder"
	"glibc@* musl@* other@* | $unix_program $unix_files     | $own_folder"
)

# layout: sets files and own to this runtime's layout.
layout() {
	local row
	row_here layouts
	IFS='|' read -r files own <<<"$row"
	[[ $own != - ]] || own=
}

# Files of other programs, there before the install: the removal leaves them.
others=(bin/other share/man/man1/other.1 share/doc/other/README)

# seed PREFIX: puts the other programs' files under PREFIX.
seed() {
	local file
	for file in "${others[@]}"; do
		mkdir -p "$(dirname "$1/$file")"
		echo other >"$1/$file"
	done
}

# assert_left ROOT PREFIX OWN...: ROOT holds no file but the other
# programs' under PREFIX, and none of the folders OWN under PREFIX.
assert_left() {
	local root=$1 prefix=$2 left kept own file
	shift 2
	left=$(find "$root" ! -type d | sort)
	kept=$(for file in "${others[@]}"; do echo "$prefix/$file"; done | sort)
	[[ $left == "$kept" ]] ||
		fail "left behind, or taken: $(diff <(echo "$kept") <(echo "$left"))"
	for own in "$@"; do
		assert_not_exists "$prefix/$own"
	done
}

# installs: installed from source with --strip, the layout's files are
# exactly what the install puts under its prefix, beside the others'
# files; uninstalled, it leaves none of them, nor its own folder.
installs() {
	local files own program installed
	layout
	program=${files%% *}
	# A space in the prefix, as in Windows' own folders.
	local prefix="$BATS_TEST_TMPDIR/a prefix"
	seed "$prefix"
	cmake --install "$build" --prefix "$prefix" --strip >install.log 2>&1 ||
		fail "the install failed: $(cat install.log)"
	installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort | xargs)
	[[ $installed == "$(printf '%s\n' $files "${others[@]}" | sort | xargs)" ]] ||
		fail "expected $files besides the others' files, got: $installed"
	if [[ $FORMAT == ELF ]]; then
		! readelf -SW "$prefix/$program" | grep -qF ' .symtab ' ||
			fail "--strip left the program's symbols"
	fi
	cmake --build "$build" --target uninstall >uninstall.log 2>&1 ||
		fail "the uninstall failed: $(cat uninstall.log)"
	assert_left "$prefix" "$prefix" ${own:+"$own"}
}

@test "installed from source with --strip, each file where the README says for its layout, and uninstalled, it leaves no file and no folder of its own" { installs; }

# keeps_users_file: the uninstall keeps a file of the user's in the
# project's own folder, and the folder.
keeps_users_file() {
	local prefix=$BATS_TEST_TMPDIR/prefix files own
	layout
	[[ -n $own ]] || skip "the Windows layout has no folder of its own to keep a file in"
	cmake --install "$build" --prefix "$prefix" >install.log 2>&1 ||
		fail "the install failed: $(cat install.log)"
	# Hidden, as a glob that skips dot files would miss it.
	echo mine >"$prefix/$own/.notes"
	cmake --build "$build" --target uninstall >uninstall.log 2>&1 ||
		fail "the uninstall failed: $(cat uninstall.log)"
	local left
	left=$(find "$prefix" ! -type d)
	assert_equal "$left" "$prefix/$own/.notes"
}

@test "the uninstall keeps a file of the user's in the program's folder, and the folder" { keeps_users_file; }

# bats test_tags=cygwin-shell-lacks
@test "installed from the .deb and removed, it leaves no file and no folder of its own" {
	[[ $(id -u) -eq 0 ]] || skip "dpkg installs as root"
	make_package DEB
	# A root and a package database of the test's own, which know nothing
	# of this machine's; dpkg logs there too.
	local root=$BATS_TEST_TMPDIR/root admin=$BATS_TEST_TMPDIR/admin
	local dpkg=(dpkg "--instdir=$root" "--admindir=$admin" "--log=$BATS_TEST_TMPDIR/dpkg.log")
	mkdir -p "$root" "$admin"/{info,updates,triggers}
	: >"$admin/status"
	seed "$root/usr"
	# The root holds no libraries: that the .deb depends on the right
	# packages is the package test's concern.
	"${dpkg[@]}" --force-depends -i "$made" >dpkg.out 2>&1 ||
		fail "dpkg could not install it: $(cat dpkg.out)"
	assert_file_exists "$root/usr/bin/hello-thread"
	"${dpkg[@]}" -r hello-thread >dpkg.out 2>&1 ||
		fail "dpkg could not remove it: $(cat dpkg.out)"
	assert_left "$root" "$root/usr" "$own_folder"
}
