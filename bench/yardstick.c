/* The yardstick: the same five calls in plain C. */
#include <pthread.h>
#include <stdio.h>

static void *PrintHello(void *unused)
{
	(void)unused;
	pthread_t tid = pthread_self();
	printf("Hello World! thread id:  %lld\n", (long long)tid);
	pthread_exit(NULL);
}

int main(void)
{
	pthread_t myThread;
	int rc = pthread_create(&myThread, NULL, PrintHello, NULL);
	if (rc != 0) {
		printf("ERROR; return code from pthread_create() is %d\n", rc);
		return -1;
	}
	pthread_exit(NULL);
}
