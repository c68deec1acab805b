// How late the real-time player sends its messages: plays a dense title to
// the log output and prints the 50th and 99th percentile and the maximum of
// actual minus intended send time, once on an idle machine and once with
// every core kept busy by spinning threads.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BenchPieces.h"
#include "playback/LogOutput.h"
#include "playback/Player.h"
#include "playback/TickEngine.h"

using namespace keyloom;

namespace {

// The zeros stay when the log cannot be opened or yields no readable line.
struct Figures {
    size_t messages = 0;
    double p50 = 0, p99 = 0, max = 0;  // microseconds
    bool realtime = false;
};

// Plays the whole piece into a log file, waits for the player to finish, then reads the file back
// and takes actual minus intended time from each line. The log is only scratch data and is removed
// before the figures are worked out.
Figures PlayOnce(const Piece& piece, const std::string& logPath) {
    TickEngine engine(EngineInputFromPiece(piece));
    LogOutput log(logPath);
    Figures f;
    if (log.Open() != 0) {
        std::fprintf(stderr, "cannot write %s\n", logPath.c_str());
        return f;
    }
    std::atomic<bool> stop{false};
    Player player;
    player.Start(engine, log, stop, nullptr);
    player.Wait();
    f.realtime = player.outcome().realtime;
    std::vector<long long> late;
    if (std::FILE* in = std::fopen(logPath.c_str(), "r")) {
        // A line holds the intended time, the actual time and the message text. The scan width of
        // 63 leaves room for the terminating zero in rest, and the first line that does not give
        // all three fields ends the reading.
        long long intended, actual;
        char rest[64];
        while (std::fscanf(in, "%lld %lld%63[^\n]", &intended, &actual, rest) == 3) late.push_back(actual - intended);
        std::fclose(in);
    }
    std::remove(logPath.c_str());
    if (late.empty()) return f;
    std::sort(late.begin(), late.end());
    f.messages = late.size();
    // Indexes into the sorted list, rounded down: with 250 messages p50 is element 125 and p99 is
    // element 247, the third largest.
    f.p50 = static_cast<double>(late[late.size() / 2]);
    f.p99 = static_cast<double>(late[std::min(late.size() - 1, late.size() * 99 / 100)]);
    f.max = static_cast<double>(late.back());
    return f;
}

void Print(const char* label, const Figures& f) {
    std::printf("%-28s %6zu messages   p50 %8.1f us   p99 %8.1f us   max %8.1f us   %s\n", label, f.messages, f.p50,
                f.p99, f.max, f.realtime ? "SCHED_FIFO" : "normal priority");
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1 block.
    const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;  // 10 s each
    Piece piece = bench::DensePiece(blocks);
    if (!bench::PrepareWhole(piece)) {
        std::fprintf(stderr, "the dense title is out of balance\n");
        return 1;
    }
    // The process id keeps two runs at the same time from sharing a log.
    const std::string log = "/tmp/bench_playback_latency." + std::to_string(getpid()) + ".log";
    std::printf("dense title: 16 tracks, %d s, delay %d us per event\n", blocks * 10, piece.settings.delay);
    Print("idle", PlayOnce(piece, log));

    // hardware_concurrency may return 0 when the count is unknown; one thread still spins then.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<bool> spin{true};
    std::vector<std::thread> busy;
    for (unsigned i = 0; i < cores; ++i)
        busy.emplace_back([&spin] {
            // volatile keeps the compiler from dropping the additions, so the loop does real work.
            volatile unsigned long x = 0;
            while (spin.load(std::memory_order_relaxed)) x = x + 1;
        });
    char label[64];
    std::snprintf(label, sizeof label, "all %u cores busy", cores);
    Print(label, PlayOnce(piece, log));
    // The flag must be cleared before the joins, or they would wait forever.
    spin.store(false);
    for (auto& t : busy) t.join();
    return 0;
}
