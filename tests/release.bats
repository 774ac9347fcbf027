# SPDX-License-Identifier: MIT
# The source release: git archive of a commit, holding exactly the files
# git tracks and nothing of any build tree, and making the same packages
# as a clone of that commit does.

load helpers

setup() {
	[[ -n $PACKAGES ]] || skip "this build makes no package: $PACKAGES_NOTE"
	needs git
	git -C "$SOURCE_DIR" rev-parse --git-dir >/dev/null 2>&1 || skip "the source is no git checkout"
	needs_cpack $PACKAGES
	cd "$BATS_TEST_TMPDIR"
	git clone -q "$SOURCE_DIR" clone
	# As docs/packaging.md tells a maintainer to make it.
	git -C clone archive --prefix="hello-thread-$VERSION/" -o "$PWD/release.tar.gz" HEAD
	tar -xzf release.tar.gz
	release=hello-thread-$VERSION
}

@test "the source release holds exactly the files git tracks" {
	local listed tracked
	listed=$(tar -tzf release.tar.gz | sed -n "s|^$release/||p" | grep -v '/$' | grep . | sort)
	tracked=$(git -C clone ls-files | sort)
	[[ $listed == "$tracked" ]] ||
		fail "the release and git ls-files differ: $(diff <(echo "$tracked") <(echo "$listed"))"
}

@test "the packages built from the source release are those built from a clone" {
	local tree
	for tree in clone "$release"; do
		(cd "$tree" && sh -c "$(build_command _build)") >"$tree.log" 2>&1 ||
			fail "the build in $tree failed: $(cat "$tree.log")"
	done
	assert_same_packages clone/_build "$release/_build" "built from the release"
}
