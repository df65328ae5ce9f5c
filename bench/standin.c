/* Started by the launch benchmark: writes one byte to the FIFO named by
   QV_BENCH_FIFO, which tells the benchmark the program is running. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

int main(void)
{
    const char *fifo = getenv("QV_BENCH_FIFO");
    if (!fifo) return 1;
    int fd = open(fifo, O_WRONLY);
    if (fd < 0) return 1;
    return write(fd, "x", 1) == 1 ? 0 : 1;
}
