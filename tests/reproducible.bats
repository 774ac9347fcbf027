# SPDX-License-Identifier: MIT
# The packages are the same bytes whoever builds them, wherever and
# whenever: built twice by reprotest, the Reproducible Builds project's
# tool, with everything it can vary varied in the second build, and once
# more by another user.

load helpers

setup() {
	[[ -n $PACKAGES ]] || skip "this build makes no package: $PACKAGES_NOTE"
	needs reprotest
	needs diffoscope
	cd "$BATS_TEST_TMPDIR"
	source_copy source
	build=$(build_command _build)
	artifacts=$(package_patterns _build | tr '\n' ' ')
}

# What reprotest varies in its second build: where, its name for it, what
# must work here for it to be varied (- for nothing), and what it changes. A
# row that cannot be varied here is named, with the reason, and left out.
# The user and group are varied by the next test instead: reprotest's
# call of sudo for them is one Debian 12's sudo refuses.
variations=(
	"* | build_path   | -                          | another folder"
	"* | umask        | -                          | umask 0002"
	"* | time         | faketime +730days true     | two years later (faketime)"
	"* | timezone     | -                          | another TZ"
	"* | locales      | locale_installed et_EE.utf8 | another language (et_EE.UTF-8)"
	"* | environment  | -                          | one more variable"
	"* | num_cpus     | taskset -c 0 true          | another number of CPUs"
	"* | fileordering | fuse_works                 | folders listed in another order (disorderfs)"
	"* | home         | -                          | another HOME"
	"* | kernel       | setarch --uname-2.6 true   | another kernel version (setarch)"
	"* | aslr         | setarch -R true            | address randomisation off in one build"
	"* | exec_path    | -                          | another PATH"
	"* | domain_host  | unshare --uts true         | another host and domain name (unshare)"
)

locale_installed() {
	locale -a | grep -qix "$1"
}

# disorderfs needs FUSE: a mount of an empty folder must come and go.
fuse_works() {
	[[ -c /dev/fuse ]] && command -v disorderfs >/dev/null || return 1
	mkdir -p fuse-probe/from fuse-probe/to
	disorderfs -q fuse-probe/from fuse-probe/to 2>/dev/null || return 1
	fusermount -u fuse-probe/to
}

teardown() {
	[[ -z ${users_tree:-} ]] || rm -rf "$users_tree"
}

# source_copy DIR: the source as it is now, without any build tree: the
# files git tracks or would, or everything but the build folders outside
# git.
source_copy() {
	mkdir "$1"
	if git -C "$SOURCE_DIR" rev-parse --show-toplevel >/dev/null 2>&1; then
		git -C "$SOURCE_DIR" ls-files -z --cached --others --exclude-standard | (cd "$SOURCE_DIR" && xargs -0 cp --parents -t "$BATS_TEST_TMPDIR/$1")
	else
		tar -C "$SOURCE_DIR" --exclude='./build*' -cf - . | tar -C "$1" -xf -
	fi
}

# reprotest_with VARIATIONS [OPTION...]: reprotest's verdict on the
# packages, built as the user builds them, with VARIATIONS (its syntax).
reprotest_with() {
	local variations=$1
	shift
	reprotest --verbosity 0 "$@" \
		--variations="-all,$variations,time.faketimes+=+730days" \
		-s source "$build" "$artifacts" >reprotest.log 2>&1
}

@test "the packages are byte-identical whatever reprotest varies" {
	local row name probe what varied=()
	rows_here variations
	for row in "${rows[@]}"; do
		IFS='|' read -r name probe what <<<"$row"
		if [[ $probe != - ]] && ! $probe >/dev/null 2>&1; then
			echo "# not varied here: $name, $what: '$probe' fails" >&3
			continue
		fi
		varied+=("$name")
	done
	[[ ${#varied[@]} -gt 0 ]] || fail "nothing could be varied"
	local all
	all=$(IFS=,; echo "${varied[*]}")
	reprotest_with "$all" --no-diffoscope && return
	# Which variation it is, one at a time, with diffoscope's account.
	local report=""
	for name in "${varied[@]}"; do
		reprotest_with "$name" ||
			report+="$name changes the bytes:"$'\n'"$(sed -n '/^--- /,$p' reprotest.log | head -40)"$'\n'
	done
	fail "the packages differ when reprotest varies ${all//,/, }"$'\n'"${report:-no one variation alone changes them: $(tail -20 reprotest.log)}"
}

@test "another user, building from a checkout that root owns, makes byte-identical packages" {
	[[ $(id -u) -eq 0 ]] || skip "only root can build as another user"
	local user=65534 tree built
	# A tree that user can read, but root owns.
	tree=$(mktemp -d /tmp/hello-thread-users.XXXXXX)
	users_tree=$tree
	chmod 755 "$tree"
	mv source "$tree/"
	mkdir "$tree/mine" "$tree/theirs"
	chown "$user:$user" "$tree/theirs"
	for built in mine theirs; do
		local as=()
		[[ $built == mine ]] || as=(setpriv --reuid="$user" --regid="$user" --clear-groups env HOME=/nonexistent)
		(cd "$tree/source" && "${as[@]}" sh -c "$(build_command "../$built/build")") >"$built.log" 2>&1 ||
			fail "the build as $built failed: $(cat "$built.log")"
	done
	assert_same_packages "$tree/mine/build" "$tree/theirs/build" "when user $user builds it"
}
