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
# What must work is the command reprotest wraps the build in, with true
# for the build. The user and group are varied by the next test instead:
# reprotest's call of sudo for them is one Debian 12's sudo refuses.
variations=(
	"* | build_path   | -                          | another folder"
	"* | umask        | -                          | umask 0002"
	"* | time         | env NO_FAKE_STAT=1 faketime +730days true | two years later (faketime)"
	"* | timezone     | -                          | another TZ"
	"* | locales      | locale_installed et_EE.utf8 | another language (et_EE.UTF-8)"
	"* | environment  | -                          | one more variable"
	"* | num_cpus     | more_than_one_cpu          | another number of CPUs (taskset)"
	"* | fileordering | fuse_works                 | folders listed in another order (disorderfs)"
	"* | home         | -                          | another HOME"
	"* | kernel       | other_kernels_work         | another kernel version (setarch)"
	"* | aslr         | -                          | address randomisation off in one build"
	"* | exec_path    | -                          | another PATH"
	"* | domain_host  | uts_in_user_namespace      | another host and domain name (unshare -r --uts)"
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

@test "the packages are byte-identical whatever reprotest varies" {
	local row name probe what varied=()
	wrappers_work >wrappers.log 2>&1 ||
		skip "reprotest can build nothing here: every build runs under taskset and setarch -R: $(cat wrappers.log)"
	rows_here variations
	for row in "${rows[@]}"; do
		IFS='|' read -r name probe what <<<"$row"
		if [[ $probe != - ]] && ! $probe >probe.log 2>&1; then
			echo "# not varied here: $name, $what: '$probe' fails: $(head -3 probe.log)" >&3
			continue
		fi
		varied+=("$name")
	done
	[[ ${#varied[@]} -gt 0 ]] || fail "nothing could be varied"
	local all verdict=0
	all=$(IFS=,; echo "${varied[*]}")
	reprotest_with "$all" --no-diffoscope || verdict=$?
	((verdict != 0)) || return 0
	mv reprotest.log all.log
	# Which variation it is, one at a time, with diffoscope's account.
	local report="" one
	for name in "${varied[@]}"; do
		one=0
		reprotest_with "$name" || one=$?
		case $one in
		1) report+="$name changes the bytes:"$'\n'"$(sed -n '/^--- /,$p' reprotest.log | head -40)"$'\n' ;;
		2) report+="reprotest failed when it varies $name alone:"$'\n'"$(reprotest_error reprotest.log)"$'\n' ;;
		esac
	done
	if ((verdict == 2)); then
		fail "reprotest failed, and compared nothing, when it varies ${all//,/, }:"$'\n'"$(reprotest_error all.log)"$'\n'"$report"
	fi
	fail "the packages differ when reprotest varies ${all//,/, }"$'\n'"${report:-no one variation alone changes them: $(tail -20 all.log)}"
}

# How reprotest_with reads reprotest's end, for builds made to end each
# way: where, the build, and the verdict (0 the same bytes, 1 they differ,
# 2 reprotest's own error or a failed build).
verdicts=(
	"* | mkdir -p _build && echo same >_build/a.deb                       | 0"
	"* | mkdir -p _build && head -c 16 /dev/urandom >_build/a.deb         | 1"
	"* | echo this build fails >&2 && exit 3                               | 2"
)

@test "reprotest's own failure is told from a difference in the bytes" {
	local row verdict got
	rows_here verdicts
	for row in "${rows[@]}"; do
		IFS='|' read -r build verdict <<<"$row"
		got=0
		artifacts=_build/a.deb reprotest_with umask --no-diffoscope || got=$?
		[[ $got -eq $verdict ]] ||
			fail "'$build': verdict $got, expected $verdict: $(tail -5 reprotest.log)"
	done
}

# A build chroot, as root: there the kernel refuses the user namespace
# that reprotest varies the host name in, and it must be left out.
@test "in a chroot, the host and domain name are named and left out, and the rest is varied" {
	[[ -z ${HT_IN_CHROOT:-} ]] || skip "this is the run in the chroot"
	local status=0 config=$HT_CONFIG
	[[ $config == /* ]] || config=$BATS_CWD/$config
	# A bats of its own, clear of this one's settings.
	"$SOURCE_DIR/tests/in-chroot" env -i PATH="$PATH" HOME="$HOME" HT_CONFIG="$config" HT_IN_CHROOT=1 \
		"$BATS_ROOT/bin/bats" -f 'whatever reprotest varies' "$BATS_TEST_FILENAME" >chroot.log 2>&1 || status=$?
	((status != 77)) || skip "$(cat chroot.log)"
	((status == 0)) || fail "in a chroot: $(cat chroot.log)"
	! grep -q '^ok 1 .* # skip' chroot.log || skip "in a chroot: $(cat chroot.log)"
	grep -q '^# not varied here: domain_host, ' chroot.log ||
		fail "in a chroot, where no user namespace can be made, domain_host was varied: $(cat chroot.log)"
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
