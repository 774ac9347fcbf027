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

# build_in TREE: copies the source, with its git history, to TREE/source
# and builds its packages there, with nothing set for reproducibility.
build_in() {
	mkdir -p "$1/source" "$1/packages"
	tar -C "$SOURCE_DIR" --exclude=./build -cf - . | tar -C "$1/source" -xf -
	(
		unset SOURCE_DATE_EPOCH
		cmake -S "$1/source" -B "$1/build" -DBUILD_TESTING=OFF
		cmake --build "$1/build"
		cd "$1/packages" && cpack --config "$1/build/CPackConfig.cmake" -B .
	) >"$1.log" 2>&1 || fail "the build in $1 failed: $(cat "$1.log")"
}

@test "two builds of one commit, in two trees at two times, give byte-identical packages" {
	local first=$BATS_TEST_TMPDIR/first
	local second=$BATS_TEST_TMPDIR/second/at/another/depth
	build_in "$first"
	sleep 1
	build_in "$second"
	local made=0
	for package in "$first"/packages/*.{deb,rpm,tar.gz}; do
		local twin=$second/packages/${package##*/}
		[[ -f $twin ]] || fail "the second build made no ${package##*/}"
		cmp -s "$package" "$twin" ||
			fail "${package##*/} differs: $(diffoscope --text - "$package" "$twin" | head -100)"
		made=$((made + 1))
	done
	[[ $made -eq 3 ]] || fail "expected a .deb, an .rpm and a tarball, got $made"
}
