# SPDX-License-Identifier: MIT
# The packages that cpack makes in the build tree.

# A Cygwin build makes no package: a Cygwin user builds from source.
# bats file_tags=cygwin-shell-lacks

load helpers

setup() {
	cd "$BATS_TEST_TMPDIR"
}

# The release archive named for its target, by runtime: the generator
# that makes it and its name; or why this build ships none.
archives=(
	"musl@*   | TGZ | hello-thread-$VERSION-linux-x86_64-musl.tar.gz"
	"msvcrt@* | ZIP | hello-thread-$VERSION-windows-x86_64.zip"
	"glibc@*  | none: a glibc build ships no archive named for its target: a native one ships as the distributions' packages"
	"cygwin@* | none: a Cygwin user builds from source"
)

@test "the release archive is named for its target: hello-thread-VERSION-TARGET" {
	local row generator name
	row_here archives
	IFS='|' read -r generator name <<<"$row"
	make_package "$generator"
	assert_equal "$made" "$name"
}

# holder PATH: the Debian package that holds the library at PATH, which
# it may list under /lib or under /usr/lib, or PATH itself if none does.
holder() {
	local path
	for path in "$1" "/usr$1" "${1#/usr}"; do
		dpkg -S "$path" 2>/dev/null | sed 's/[:,].*//' | grep . && return
	done
	echo "$1"
}

@test "the .deb carries the program, its gzipped manual page and its control fields" {
	make_package DEB
	deb=$made

	contents=$(dpkg-deb -c "$deb")
	for path in ./usr/bin/hello-thread ./usr/share/man/man1/hello-thread.1.gz \
		./usr/share/doc/hello-thread/README.md; do
		grep -qE " $path\$" <<<"$contents" || fail "no $path in: $contents"
	done

	assert_equal "$(dpkg-deb -f "$deb" Package)" hello-thread
	assert_equal "$(dpkg-deb -f "$deb" Version)" "$VERSION"
	[[ $(dpkg-deb -f "$deb" Architecture) == $(dpkg --print-architecture) ]] ||
		fail "Architecture"
	assert_equal "$(dpkg-deb -f "$deb" Maintainer)" "$MAINTAINER"
	[[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "Description"

	dpkg-deb -x "$deb" root
	# Depends names exactly the packages that hold the libraries the
	# program names: libc6, and libgcc-s1 for glibc's unwinder
	# (docs/design.md).
	depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u | xargs)
	holders=$(named_libraries root/usr/bin/hello-thread | while read -r _ path; do
		holder "$path"
	done | sort -u | xargs)
	[[ -n $holders && $depends == "$holders" ]] ||
		fail "Depends names $depends; the program's libraries are in: $holders"
	gzip -t root/usr/share/man/man1/hello-thread.1.gz || fail "man page not gzip"
	grep -qx 'License: MIT' root/usr/share/doc/hello-thread/copyright ||
		fail "no MIT licence in the copyright file"
	PROGRAM=root/usr/bin/hello-thread to_pipe hello
	assert_greeting "the unpacked program"
}

@test "the .rpm carries the program, its gzipped manual page and its licence" {
	make_package RPM
	needs rpm
	needs rpm2cpio
	needs cpio
	rpm=$made
	assert_equal "$rpm" "hello-thread-$VERSION-1.$(uname -m).rpm"

	query() { rpm -qp --queryformat "%{$1}" "$rpm"; }
	assert_equal "$(query LICENSE)" MIT
	assert_equal "$(query PACKAGER)" "$MAINTAINER"
	assert_equal "$(query VERSION)" "$VERSION"

	mkdir root
	rpm2cpio "$rpm" | (cd root && cpio -idm --quiet) || fail "rpm2cpio | cpio"
	# Requires names each library the program names.
	requires=$(rpm -qp --requires "$rpm")
	while read -r name _; do
		grep -q "^$name(" <<<"$requires" || fail "Requires lacks $name: $requires"
	done < <(named_libraries root/usr/bin/hello-thread)
	for path in usr/share/doc/hello-thread/LICENSE usr/share/doc/hello-thread/README.md; do
		assert_file_exists "root/$path"
	done
	gzip -t root/usr/share/man/man1/hello-thread.1.gz || fail "man page not gzip"
	PROGRAM=root/usr/bin/hello-thread to_pipe hello
	assert_greeting "the unpacked program"
}

@test "the tarball carries the program, its manual page, README and licence" {
	make_package TGZ
	tarball=$made
	mkdir root && tar -xzf "$tarball" -C root --strip-components=1
	if [[ $LINKAGE == static ]]; then
		[[ -z $(interpreter root/bin/hello-thread) ]] ||
			fail "the tarball's program asks for a loader: $(interpreter root/bin/hello-thread)"
	fi
	for path in share/man/man1/hello-thread.1 share/doc/hello-thread/README.md \
		share/doc/hello-thread/LICENSE; do
		assert_file_exists "root/$path"
	done
	PROGRAM=root/bin/hello-thread to_pipe hello
	assert_greeting "the unpacked program"
}

@test "the Windows zip holds the program, README and licence, and the program runs alone" {
	make_package ZIP
	mkdir root && (cd root && cmake -E tar xf "../$made") || fail "cannot unpack $made"
	listing=$(cd root && find . -type f | sort | xargs)
	folder=./${made%.zip}
	[[ $listing == "$folder/LICENSE $folder/README.md $folder/hello-thread.exe" ]] ||
		fail "expected the program, README.md and LICENSE in one folder: $listing"
	mkdir alone && cp "root/$folder/hello-thread.exe" alone/
	PROGRAM=alone/hello-thread.exe to_pipe hello
	assert_greeting "the unpacked program, alone in its folder"
}

# unpacked GENERATOR: makes this build's package of that kind in a folder
# of its own and unpacks it into root/; sets program to the program
# there.
unpacked() {
	mkdir "$1" root
	cd "$1"
	make_package "$1"
	if [[ $1 == RPM ]]; then
		needs rpm2cpio
		needs cpio
	fi
	cd ..
	made=$1/$made
	case $1 in
	DEB) dpkg-deb -x "$made" root && program=root/usr/bin/hello-thread ;;
	RPM) rpm2cpio "$made" | (cd root && cpio -idm --quiet) && program=root/usr/bin/hello-thread ;;
	TGZ) tar -xzf "$made" -C root --strip-components=1 && program=root/bin/hello-thread ;;
	ZIP) (cd root && cmake -E tar xf "../$made") && program=$(find root -name hello-thread.exe) ;;
	esac || fail "cannot unpack $made"
	[[ -f $program ]] || fail "no program in $made"
}

# assert_stripped: the packaged program keeps neither what --strip drops,
# its symbols, nor the compiler's notes and recorded switches, as the
# README says; each one kept is named.
assert_stripped() {
	local sections section kept=()
	case $FORMAT in
	ELF) sections=$(readelf -SW "$program") ;;
	PE)
		sections=$("$OBJDUMP" -h "$program")
		# A PE program's symbols are no section: a table of their own.
		! "$OBJDUMP" -t "$program" | grep -q '^\[ *[0-9]*\]' || kept+=("its symbol table")
		;;
	esac
	for section in .symtab .comment .GCC.command.line; do
		! grep -qF " $section " <<<"$sections" || kept+=("$section")
	done
	((${#kept[@]} == 0)) || fail "the program in $made keeps ${kept[*]}"
}

@test "the .deb's program has no symbols, and neither the compiler's notes nor its switches" {
	unpacked DEB
	assert_stripped
}

@test "the .rpm's program has no symbols, and neither the compiler's notes nor its switches" {
	unpacked RPM
	assert_stripped
}

@test "the tarball's program has no symbols, and neither the compiler's notes nor its switches" {
	unpacked TGZ
	assert_stripped
}

@test "the zip's program has no symbols, and neither the compiler's notes nor its switches" {
	unpacked ZIP
	assert_stripped
}

# The tarball holds what an install from source does; the .deb holds the
# same, under usr/, in Debian's own forms: the manual page gzipped, the
# licence as Debian's copyright file, and the changelog a native package
# carries, which the tarball has no use for.
@test "the tarball holds the .deb's files, the manual page not gzipped, the LICENSE for Debian's copyright, no changelog" {
	unpacked DEB
	mv root deb
	unpacked TGZ
	local doc=share/doc/hello-thread expected listed
	expected=$(cd deb/usr && find . ! -type d | sed 's|^\./||' | grep -vx "$doc/changelog.gz" |
		sed "s|^$doc/copyright\$|$doc/LICENSE|; s|^\(share/man/man[1-9]/.*\)\.gz\$|\1|" | sort)
	listed=$(cd root && find . ! -type d | sed 's|^\./||' | sort)
	[[ -n $listed && $listed == "$expected" ]] ||
		fail "the tarball's files, and the .deb's as the tarball would hold them, differ: $(diff <(echo "$expected") <(echo "$listed"))"
	# The same bytes, where the forms are the same.
	cmp deb/usr/bin/hello-thread root/bin/hello-thread || fail "the programs differ"
	cmp deb/usr/$doc/README.md root/$doc/README.md || fail "the READMEs differ"
	gzip -dc deb/usr/share/man/man1/hello-thread.1.gz | cmp - root/share/man/man1/hello-thread.1 ||
		fail "the manual pages differ"
}

# squeezed FILE: FILE's text with each run of spaces and newlines made one
# space, as CMake wraps a long message.
squeezed() {
	tr -s ' \n' '  ' <"$1"
}

# dated_build: a source of this file's own, built once, whose changelog
# changes once it is built, as a maintainer edits it before packaging.
# cpack reads the date before anything else, before its build step could
# configure again. Sets changelog to that changelog, and shipped to a copy
# of it as it came.
dated_build() {
	local tree=$BATS_FILE_TMPDIR/dated
	changelog=$tree/source/packaging/changelog shipped=$tree/shipped
	[[ -e $tree/built ]] && return
	rm -rf "$tree"
	mkdir "$tree"
	(cd "$tree" && source_copy source)
	scratch_build "$tree/source" "$tree/build" -DBUILD_TESTING=OFF
	cp "$changelog" "$shipped"
	touch "$tree/built"
}

# undated EPOCH TRAILER MESSAGE: cpack stops for want of the packages'
# date, and so does cmake's configure, saying MESSAGE, where
# SOURCE_DATE_EPOCH is EPOCH as cpack is given it (- for unset) and the
# changelog's newest entry has the trailer TRAILER (- for none).
undated() {
	local epoch=$1 trailer=$2 message=$3
	[[ -n $PACKAGES ]] || skip "this build makes no package: $PACKAGES_NOTE"
	dated_build
	local generator=${PACKAGES##* } build=$BATS_FILE_TMPDIR/dated/build
	cp "$shipped" "$changelog"
	# As it is, the tree packages: what stops cpack below is the date alone.
	env -u SOURCE_DATE_EPOCH "$CPACK" --config "$build/CPackConfig.cmake" -G "$generator" -B packaged >cpack.log 2>&1 ||
		fail "cpack failed with the shipped changelog: $(cat cpack.log)"
	local given status toolchain
	toolchain_args
	{
		grep -v '^ -- ' "$shipped"
		[[ $trailer == - ]] || echo " $trailer"
	} >"$changelog"
	given=(-u SOURCE_DATE_EPOCH)
	[[ $epoch == - ]] || given=("SOURCE_DATE_EPOCH=$epoch")
	status=0
	env "${given[@]}" "$CPACK" --config "$build/CPackConfig.cmake" -G "$generator" -B out >cpack.log 2>&1 ||
		status=$?
	printf %s "$message" >message
	[[ $status -ne 0 && $(squeezed cpack.log) == *"$(squeezed message)"* ]] ||
		fail "SOURCE_DATE_EPOCH $epoch, trailer '$trailer': cpack exit $status, expected '$message': $(cat cpack.log)"
	# Said by cpack's own reading of the date, which stops it.
	grep -q 'PackageConfig\.cmake:[0-9]* (source_date_epoch)' cpack.log ||
		fail "not stopped by cpack's reading of the date: $(cat cpack.log)"
	[[ -z $(find out -type f -name 'hello-thread*' 2>/dev/null) ]] || fail "a package was made: $(ls out)"
	# The manual page's date is read when cmake configures. clang 19
	# (Debian 13) refuses a SOURCE_DATE_EPOCH that is not a number
	# itself, in CMake's first compiler check, before the project reads
	# it: that stops configure too, in the compiler's words.
	status=0
	env "${given[@]}" cmake -S "${changelog%/packaging/changelog}" -B configured -DBUILD_TESTING=OFF "${toolchain[@]}" >cmake.log 2>&1 ||
		status=$?
	[[ $status -ne 0 ]] && {
		[[ $(squeezed cmake.log) == *"$(squeezed message)"* ]] ||
			grep -qF "environment variable 'SOURCE_DATE_EPOCH' ('$epoch') must be" cmake.log
	} || fail "SOURCE_DATE_EPOCH $epoch, trailer '$trailer': cmake exit $status, expected '$message': $(cat cmake.log)"
}

@test "a SOURCE_DATE_EPOCH that is no number stops cpack and configure, saying so" {
	undated 2026-12-22 '-- Jane Roe <jane@example.org>  Tue, 22 Dec 2026 00:00:00 +0000' \
		"SOURCE_DATE_EPOCH is '2026-12-22', not a number of seconds since 1970"
}

@test "with no SOURCE_DATE_EPOCH, a changelog with no trailer line stops cpack and configure, saying so" {
	undated - - \
		"has no trailer line ' -- NAME <EMAIL>  DATE' to date the source; set SOURCE_DATE_EPOCH to date it instead"
}

@test "with no SOURCE_DATE_EPOCH, a trailer whose date is none stops cpack and configure, saying so" {
	undated - '-- Jane Roe <jane@example.org>  Tue, 31 Feb 2026 00:00:00 +0000' \
		"'Tue, 31 Feb 2026 00:00:00 +0000', cannot be read: date: invalid date"
}

# dates PACKAGE: a line "SECONDS NAME" for each file and folder PACKAGE
# holds, its time in seconds since 1970, and for an .rpm its build time.
# A zip's times have no zone; the zip is made in UTC. The .deb's ar
# members are dated 0, as deterministic ar makes them.
dates() {
	local tar='import sys, tarfile
for entry in tarfile.open(fileobj=sys.stdin.buffer, mode="r|*"):
    print(entry.mtime, entry.name)'
	case $1 in
	*.deb)
		dpkg-deb --fsys-tarfile "$1" | python3 -c "$tar"
		dpkg-deb --ctrl-tarfile "$1" | python3 -c "$tar"
		;;
	*.rpm) rpm -qp --queryformat '%{BUILDTIME} (build time)\n[%{FILEMTIMES} %{FILENAMES}\n]' "$1" ;;
	*.tar.gz) gzip -dc "$1" | python3 -c "$tar" ;;
	*.zip)
		python3 -c 'import calendar, sys, zipfile
for entry in zipfile.ZipFile(sys.argv[1]).infolist():
    print(calendar.timegm(entry.date_time + (0, 0, 0)), entry.filename)' "$1"
		;;
	esac
}

# dated_throughout GENERATOR: with SOURCE_DATE_EPOCH set, every file and
# folder of the package GENERATOR makes bears that date.
dated_throughout() {
	needs python3
	# Not the changelog's date; even, as a zip's times are two seconds apart.
	local epoch=1700000000 listed wrong
	SOURCE_DATE_EPOCH=$epoch make_package "$1"
	listed=$(dates "$made")
	wrong=$(awk -v epoch="$epoch" '$1 != epoch' <<<"$listed")
	[[ -n $listed && -z $wrong ]] || fail "$made is not dated $epoch throughout: ${wrong:-nothing listed}"
}

@test "a SOURCE_DATE_EPOCH that is set dates every file of the .deb" { dated_throughout DEB; }
@test "a SOURCE_DATE_EPOCH that is set dates every file of the .rpm" { dated_throughout RPM; }
@test "a SOURCE_DATE_EPOCH that is set dates every file of the tarball" { dated_throughout TGZ; }
@test "a SOURCE_DATE_EPOCH that is set dates every file of the zip" { dated_throughout ZIP; }
