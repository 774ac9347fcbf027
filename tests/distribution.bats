# SPDX-License-Identifier: MIT
# The packages as a distribution's checkers see them: lintian and rpmlint
# find nothing, and the .deb is signed by its maintainer.

bats_require_minimum_version 1.5.0
load helpers

setup() {
	cd "$BATS_TEST_TMPDIR"
}

@test "lintian finds not a single tag in the .deb, pedantic and informational included" {
	needs lintian
	make_package DEB
	# Tags go to stdout; stderr has only lintian's own remarks (on root).
	run --separate-stderr lintian --pedantic -I -E "$made"
	[[ $status -eq 0 && -z $output ]] || fail "lintian: $output $stderr"
}

@test "rpmlint finds no error or warning in the .rpm but the missing signature and URL" {
	needs rpmlint
	make_package RPM
	run --separate-stderr rpmlint -c "$RPMLINT_CONFIG" "$made"
	local findings
	findings=$(grep -E ': [EW]: ' <<<"$output" | grep -vE ': (E: no-signature|W: no-url-tag)$' || true)
	[[ -z $findings ]] || fail "rpmlint: $findings"
	grep -q '1 packages and 0 specfiles checked' <<<"$output" || fail "rpmlint: $output"
}

@test "the .deb's changelog is signed, and the .rpm's Packager named, by the maintainer the build was given" {
	local maintainer='Jane Roe <jane@example.org>'
	needs_cpack DEB RPM
	needs rpm
	scratch_build "$SOURCE_DIR" "$PWD/build" -DBUILD_TESTING=OFF "-DHELLO_THREAD_MAINTAINER=$maintainer"
	mkdir packages
	(cd packages && cpack --config ../build/CPackConfig.cmake -G 'DEB;RPM' -B .) >cpack.log 2>&1 ||
		fail "cpack failed: $(cat cpack.log)"
	local deb=(packages/*.deb) rpm=(packages/*.rpm) trailer packager
	[[ $(dpkg-deb -f "${deb[0]}" Maintainer) == "$maintainer" ]] ||
		fail "Maintainer: $(dpkg-deb -f "${deb[0]}" Maintainer)"
	trailer=$(dpkg-deb --fsys-tarfile "${deb[0]}" |
		tar -xOf - ./usr/share/doc/hello-thread/changelog.gz | gunzip | grep '^ -- ')
	[[ $trailer == " -- $maintainer  "* ]] || fail "the changelog is signed: $trailer"
	packager=$(rpm -qp --queryformat '%{PACKAGER}' "${rpm[0]}")
	assert_equal "$packager" "$maintainer"
}
