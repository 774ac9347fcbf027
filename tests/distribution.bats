# SPDX-License-Identifier: MIT
# The packages as a distribution's checkers see them: lintian and rpmlint
# find nothing, and two builds of one commit give the same bytes.

setup() {
	load helpers
	cd "$BATS_TEST_TMPDIR"
}

@test "lintian finds not a single tag in the .deb, pedantic and informational included" {
	make_package DEB deb
	# Tags go to stdout; stderr has only lintian's own remarks (on root).
	run --separate-stderr lintian --pedantic -I -E "$made"
	[[ $status -eq 0 && -z $output ]] || fail "lintian: $output $stderr"
}

@test "rpmlint finds no error or warning in the .rpm but the missing signature and URL" {
	make_package RPM rpm
	run --separate-stderr rpmlint -c "$RPMLINT_CONFIG" "$made"
	local findings
	findings=$(grep -E ': [EW]: ' <<<"$output" | grep -vE ': (E: no-signature|W: no-url-tag)$' || true)
	[[ -z $findings ]] || fail "rpmlint: $findings"
	grep -q '1 packages and 0 specfiles checked' <<<"$output" || fail "rpmlint: $output"
}

# build_in TREE [TAR-OPTION...]: copies the source to TREE/source, with its
# git history unless told otherwise, and builds its packages there, with
# nothing set for reproducibility.
build_in() {
	local tree=$1
	shift
	mkdir -p "$tree/source" "$tree/packages"
	tar -C "$SOURCE_DIR" --exclude=./build "$@" -cf - . | tar -C "$tree/source" -xf -
	(
		unset SOURCE_DATE_EPOCH
		cmake -S "$tree/source" -B "$tree/build" -DBUILD_TESTING=OFF
		cmake --build "$tree/build"
		cd "$tree/packages" && cpack --config "$tree/build/CPackConfig.cmake" -B .
	) >"$tree.log" 2>&1 || fail "the build in $tree failed: $(cat "$tree.log")"
}

# assert_reproducible NAME [TAR-OPTION...]: the source built twice, in two
# trees at different depths and a second apart, gives the same .deb, .rpm
# and tarball, byte for byte.
assert_reproducible() {
	local name=$1
	shift
	local first=$BATS_TEST_TMPDIR/$name/first
	local second=$BATS_TEST_TMPDIR/$name/second/at/another/depth
	build_in "$first" "$@"
	sleep 1
	build_in "$second" "$@"
	local made=0
	for package in "$first"/packages/*.{deb,rpm,tar.gz}; do
		local twin=$second/packages/${package##*/}
		[[ -f $twin ]] || fail "$name: the second build made no ${package##*/}"
		cmp -s "$package" "$twin" ||
			fail "$name: ${package##*/} differs: $(diffoscope --text - "$package" "$twin" | head -100)"
		made=$((made + 1))
	done
	[[ $made -eq 3 ]] || fail "$name: expected a .deb, an .rpm and a tarball, got $made"
}

# Built from git the packages take the last commit's date; from a source
# tree without git, the date the changelog keeps.
@test "two builds of one commit, in two trees at two times, give byte-identical packages" {
	assert_reproducible git
	assert_reproducible tarball --exclude=./.git
}

@test "the .deb's changelog is signed by the maintainer the build was given" {
	local maintainer='Jane Roe <jane@example.org>'
	mkdir packages
	(
		cmake -S "$SOURCE_DIR" -B build -DBUILD_TESTING=OFF "-DHELLO_THREAD_MAINTAINER=$maintainer"
		cmake --build build
		cd packages && cpack --config ../build/CPackConfig.cmake -G DEB -B .
	) >build.log 2>&1 || fail "the build failed: $(cat build.log)"
	local deb=(packages/*.deb) trailer
	[[ $(dpkg-deb -f "${deb[0]}" Maintainer) == "$maintainer" ]] ||
		fail "Maintainer: $(dpkg-deb -f "${deb[0]}" Maintainer)"
	trailer=$(dpkg-deb --fsys-tarfile "${deb[0]}" |
		tar -xOf - ./usr/share/doc/hello-thread/changelog.gz | gunzip | grep '^ -- ')
	[[ $trailer == " -- $maintainer  "* ]] || fail "the changelog is signed: $trailer"
}
