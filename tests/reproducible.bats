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
	needs_cpack $PACKAGES
	cd "$BATS_TEST_TMPDIR"
	build=$(build_command _build)
	artifacts=$(package_patterns _build | tr '\n' ' ')
}

# What reprotest varies in its second build: where, its name for it, and
# what must work here for it to be varied (- for nothing); each has a test
# below, named for what it changes. A row that cannot be varied here is
# left out, and its test skips with the reason. What must work is the
# command reprotest wraps the build in, with true for the build. The user
# and group are varied by the last test instead: reprotest's call of sudo
# for them is one Debian 12's sudo refuses.
variations=(
	"* | build_path   | -"
	"* | umask        | -"
	"* | time         | env NO_FAKE_STAT=1 faketime +730days true"
	"* | timezone     | -"
	"* | locales      | locale_installed et_EE.utf8"
	"* | environment  | -"
	"* | num_cpus     | more_than_one_cpu"
	"* | fileordering | fuse_works"
	"* | home         | -"
	"* | kernel       | other_kernels_work"
	"* | aslr         | -"
	"* | exec_path    | -"
	"* | domain_host  | uts_in_user_namespace"
)

# Every build, the first one too and whatever is varied, runs under
# taskset -a -c LIST, LIST one or more of the CPUs 0 to nproc-1 picked at
# random, and under setarch with -R unless the address randomisation is
# varied in that build. Where these cannot run, reprotest can build
# nothing here.
wrappers_work() {
	local cpu
	for ((cpu = 0; cpu < $(nproc); cpu++)); do
		taskset -a -c "$cpu" true || return 1
	done
	setarch "$(uname -m)" -R true
}

# With one CPU, reprotest varies nothing: both builds get that one.
more_than_one_cpu() {
	(($(nproc) > 1))
}

# reprotest's second build runs under setarch ARCH --uname-2.6, ARCH
# picked at random among those of setarch's list that run here, less
# this machine's own and the 32-bit ones: each of those that run here is
# tried.
other_kernels_work() {
	local arch
	for arch in $(setarch --list); do
		setarch "$arch" true 2>/dev/null || continue
		setarch "$arch" --uname-2.6 true || return 1
	done
}

# Without sudo, reprotest gives the second build its own host and domain
# name in a user namespace: unshare -r --uts, and a shell in it that sets
# both names, then runs the build. The kernel refuses a user namespace to
# a chrooted process, even root's; a UTS namespace alone it does not.
uts_in_user_namespace() {
	unshare -r --uts sh -ec '
		hostname reprotest-capture-hostname
		domainname reprotest-capture-domainname
		"$@"' - true
}

locale_installed() {
	locale -a | grep -qix "$1"
}

# disorderfs needs FUSE: a mount of an empty folder must come and go.
fuse_works() {
	[[ -c /dev/fuse ]] || { echo "no /dev/fuse"; return 1; }
	mkdir -p fuse-probe/from fuse-probe/to
	disorderfs -q --shuffle-dirents=yes fuse-probe/from fuse-probe/to || return 1
	fusermount -u fuse-probe/to
}

teardown() {
	[[ -z ${users_tree:-} ]] || rm -rf "$users_tree"
}

# reprotest_with VARIATIONS [OPTION...]: reprotest's verdict on the
# packages, built as the user builds them, with VARIATIONS (its syntax),
# its log in reprotest.log: 0 the same bytes, 1 they differ, 2 reprotest
# failed, or one of its builds did. reprotest itself ends with 1 where
# they differ, with 125 where it or a build failed, and with 2 for a wrong
# option; an error it does not catch ends it with 1 and a traceback.
reprotest_with() {
	local variations=$1 status=0
	shift
	reprotest --verbosity 0 "$@" \
		--variations="-all,$variations,time.faketimes+=+730days" \
		-s source "$build" "$artifacts" >reprotest.log 2>&1 || status=$?
	((status != 0)) || return 0
	if ((status == 1)) && ! grep -q '^Traceback (most recent call last):$' reprotest.log; then
		return 1
	fi
	echo "reprotest ended with $status" >>reprotest.log
	return 2
}

# reprotest_error LOG: what a reprotest that failed says: the last lines
# before its traceback (what the builds wrote), and the end of the error
# it names, with its status.
reprotest_error() {
	if grep -q '^Traceback (most recent call last):$' "$1"; then
		sed -n '/^Traceback (most recent call last):$/q;p' "$1" | tail -8
		grep -m1 -oE '^[[:alnum:]_.]+(Error|Exception|Failure):' "$1"
		tail -2 "$1" | cut -c1-200
	else
		tail -10 "$1"
	fi
}

# One reprotest for them all: each run is two package builds, and one
# whose packages are the same bytes with every variation that can be
# made here varied at once speaks for each of them. Kept for the tests in
# this file's folder: each variation left out, with what its probe said
# (unvaried.NAME); those varied (varied); the verdict (verdict) and the
# log (all.log). Where reprotest cannot run here at all, the tests say why.
setup_file() {
	cd "$BATS_FILE_TMPDIR"
	[[ -n $PACKAGES ]] && command -v reprotest >/dev/null && command -v diffoscope >/dev/null ||
		return 0
	wrappers_work >wrappers.log 2>&1 || { touch wrappers.failed; return 0; }
	local row name probe varied=()
	rows_here variations
	for row in "${rows[@]}"; do
		IFS='|' read -r name probe <<<"$row"
		if [[ $probe != - ]] && ! $probe >probe.log 2>&1; then
			echo "'$probe' fails: $(head -3 probe.log)" >"unvaried.$name"
			continue
		fi
		varied+=("$name")
	done
	printf '%s\n' "${varied[@]}" >varied
	((${#varied[@]} > 0)) || return 0
	source_copy source
	build=$(build_command _build)
	artifacts=$(package_patterns _build | tr '\n' ' ')
	local verdict=0
	reprotest_with "$(IFS=,; echo "${varied[*]}")" --no-diffoscope || verdict=$?
	mv reprotest.log all.log
	echo "$verdict" >verdict
}

# all_at_once: skips where reprotest can build nothing here; sets verdict
# to that of the run with every variation at once.
all_at_once() {
	local kept=$BATS_FILE_TMPDIR
	[[ ! -e $kept/wrappers.failed ]] ||
		skip "reprotest can build nothing here: every build runs under taskset and setarch -R: $(cat "$kept/wrappers.log")"
	[[ -s $kept/varied ]] || fail "nothing could be varied"
	[[ -f $kept/verdict ]] || fail "the run with every variation at once made no verdict"
	verdict=$(cat "$kept/verdict")
}

@test "the packages are the same bytes with every variation that can be made here at once" {
	all_at_once
	local all row name
	all=$(paste -sd, "$BATS_FILE_TMPDIR/varied")
	rows_here variations
	for row in "${rows[@]}"; do
		name=${row%%|*}
		[[ ! -e $BATS_FILE_TMPDIR/unvaried.$name ]] ||
			echo "# not varied here: $name: $(cat "$BATS_FILE_TMPDIR/unvaried.$name")" >&3
	done
	case $verdict in
	0) ;;
	1) fail "the packages differ when reprotest varies ${all//,/, }; the test of each variation says whether it alone changes them: $(tail -20 "$BATS_FILE_TMPDIR/all.log")" ;;
	*) fail "reprotest failed, and compared nothing, when it varies ${all//,/, }:"$'\n'"$(reprotest_error "$BATS_FILE_TMPDIR/all.log")" ;;
	esac
}

# varied NAME: the packages are the same bytes when reprotest varies NAME:
# shown by the run with every variation at once where its packages were
# the same bytes, and otherwise by a run that varies NAME alone, which
# names NAME where it changes them, with diffoscope's account.
varied() {
	local row known=""
	rows_here variations
	for row in "${rows[@]}"; do
		[[ ${row%%|*} != "$1" ]] || known=1
	done
	[[ -n $known ]] || fail "no variation $1 in the table"
	all_at_once
	[[ ! -e $BATS_FILE_TMPDIR/unvaried.$1 ]] ||
		skip "not varied here: $(cat "$BATS_FILE_TMPDIR/unvaried.$1")"
	((verdict != 0)) || return 0
	local one=0
	source_copy source
	reprotest_with "$1" || one=$?
	case $one in
	1) fail "$1 changes the bytes:"$'\n'"$(sed -n '/^--- /,$p' reprotest.log | head -40)" ;;
	2) fail "reprotest failed when it varies $1 alone:"$'\n'"$(reprotest_error reprotest.log)" ;;
	esac
}

@test "the packages are the same bytes built in another folder" { varied build_path; }
@test "the packages are the same bytes built under umask 0002" { varied umask; }
@test "the packages are the same bytes built two years later (faketime)" { varied time; }
@test "the packages are the same bytes built in another time zone" { varied timezone; }
@test "the packages are the same bytes built in another language (et_EE.UTF-8)" { varied locales; }
@test "the packages are the same bytes built with one more environment variable" { varied environment; }
@test "the packages are the same bytes built on another number of CPUs (taskset)" { varied num_cpus; }
@test "the packages are the same bytes built with folders listed in another order (disorderfs)" { varied fileordering; }
@test "the packages are the same bytes built with another HOME" { varied home; }
@test "the packages are the same bytes built under another kernel version (setarch)" { varied kernel; }
@test "the packages are the same bytes built with address randomisation off in one build" { varied aslr; }
@test "the packages are the same bytes built with another PATH" { varied exec_path; }
@test "the packages are the same bytes built with another host and domain name (unshare -r --uts)" { varied domain_host; }

# reads_verdict BUILD VERDICT: reprotest_with reads reprotest's end, for
# BUILD made to end one way, as VERDICT (0 the same bytes, 1 they differ,
# 2 reprotest's own error or a failed build).
reads_verdict() {
	local build=$1 got=0
	source_copy source
	artifacts=_build/a.deb reprotest_with umask --no-diffoscope || got=$?
	[[ $got -eq $2 ]] || fail "'$build': verdict $got, expected $2: $(tail -5 reprotest.log)"
}

@test "reprotest's verdict: two builds of the same bytes are the same" { reads_verdict 'mkdir -p _build && echo same >_build/a.deb' 0; }
@test "reprotest's verdict: two builds of other bytes differ" { reads_verdict 'mkdir -p _build && head -c 16 /dev/urandom >_build/a.deb' 1; }
@test "reprotest's verdict: a build that fails is reprotest's failure, not a difference" { reads_verdict 'echo this build fails >&2 && exit 3' 2; }

# A build chroot, as root: there the kernel refuses the user namespace
# that reprotest varies the host name in, and it must be left out.
@test "in a chroot, the host and domain name are named and left out, and the rest is varied" {
	[[ -z ${HT_IN_CHROOT:-} ]] || skip "this is the run in the chroot"
	local status=0 config=$HT_CONFIG
	[[ $config == /* ]] || config=$BATS_CWD/$config
	# A bats of its own, clear of this one's settings: the run with every
	# variation at once, and the host and domain name's test.
	"$SOURCE_DIR/tests/in-chroot" env -i PATH="$PATH" HOME="$HOME" HT_CONFIG="$config" HT_IN_CHROOT=1 \
		"$BATS_ROOT/bin/bats" -f 'at once$|another host and domain name' "$BATS_TEST_FILENAME" >chroot.log 2>&1 || status=$?
	((status != 77)) || skip "$(cat chroot.log)"
	((status == 0)) || fail "in a chroot: $(cat chroot.log)"
	grep -q '^ok 1 .* at once$' chroot.log || skip "in a chroot: $(cat chroot.log)"
	grep -q '^ok 2 .* another host and domain name .* # skip not varied here: ' chroot.log ||
		fail "in a chroot, where no user namespace can be made, domain_host was varied: $(cat chroot.log)"
}

@test "another user, building from a checkout that root owns, makes byte-identical packages" {
	[[ $(id -u) -eq 0 ]] || skip "only root can build as another user"
	local user=65534 tree built
	source_copy source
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
