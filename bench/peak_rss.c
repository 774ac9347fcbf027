/* SPDX-License-Identifier: MIT */
/*
 * peak_rss RUNS COMMAND [ARG...]: runs COMMAND RUNS times with stdout on
 * /dev/null and prints the median of its peak resident set in KiB.
 * Linked statically and kept small: a child's peak counts the pages it
 * had before exec, so a large launcher would inflate every reading.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

enum { MAX_RUNS = 100000 };

static long peaks[MAX_RUNS];

/* qsort fixes the comparator's form. */
/* NOLINTNEXTLINE(bugprone-easily-swappable-parameters) */
static int by_value(const void *a, const void *b)
{
	long x = *(const long *)a;
	long y = *(const long *)b;
	return (x > y) - (x < y);
}

static long peak_of_one_run(char *argv[])
{
	pid_t pid = fork();
	if (pid < 0)
		return -1;
	if (pid == 0) {
		int null = open("/dev/null", O_WRONLY);
		if (null < 0 || dup2(null, STDOUT_FILENO) < 0)
			_exit(126);
		execv(argv[0], argv);
		_exit(127);
	}
	int status;
	struct rusage usage;
	if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
		WEXITSTATUS(status) != 0)
		return -1;
	return usage.ru_maxrss;
}

int main(int argc, char *argv[])
{
	long runs = argc < 3 ? 0 : strtol(argv[1], NULL, 10);
	if (runs < 1 || runs > MAX_RUNS) {
		(void)fprintf(stderr,
			"usage: peak_rss RUNS COMMAND [ARG...], RUNS up to "
			"%d\n",
			MAX_RUNS);
		return 2;
	}
	for (long i = 0; i < runs; i++) {
		peaks[i] = peak_of_one_run(argv + 2);
		if (peaks[i] < 0) {
			(void)fprintf(stderr, "peak_rss: %s failed\n", argv[2]);
			return 1;
		}
	}
	qsort(peaks, (size_t)runs, sizeof peaks[0], by_value);
	printf("%ld\n", peaks[runs / 2]);
	return 0;
}
