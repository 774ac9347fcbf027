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

static int by_value(const void *a, const void *b)
{
	long x = *(const long *)a;
	long y = *(const long *)b;
	return (x > y) - (x < y);
}

int main(int argc, char *argv[])
{
	if (argc < 3) {
		fprintf(stderr, "usage: peak_rss RUNS COMMAND [ARG...]\n");
		return 2;
	}
	long runs = strtol(argv[1], NULL, 10);
	if (runs < 1)
		return 2;
	long *peaks = calloc((size_t)runs, sizeof *peaks);
	if (peaks == NULL)
		return 1;
	for (long i = 0; i < runs; i++) {
		pid_t pid = fork();
		if (pid < 0)
			return 1;
		if (pid == 0) {
			int null = open("/dev/null", O_WRONLY);
			if (null < 0 || dup2(null, STDOUT_FILENO) < 0)
				_exit(126);
			execv(argv[2], argv + 2);
			_exit(127);
		}
		int status;
		struct rusage usage;
		if (wait4(pid, &status, 0, &usage) != pid ||
			!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
			fprintf(stderr, "peak_rss: %s failed\n", argv[2]);
			return 1;
		}
		peaks[i] = usage.ru_maxrss;
	}
	qsort(peaks, (size_t)runs, sizeof *peaks, by_value);
	printf("%ld\n", peaks[runs / 2]);
	free(peaks);
	return 0;
}
