// The audio server ends under a running stream: a JACK dummy server of the test's own is stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <jack/jack.h>

#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"

using namespace engine;
using namespace std::chrono;

namespace {

// A JACK dummy server of the test's own, so that it can be stopped under a running stream.
class TOwnJackServer {
public:
    explicit TOwnJackServer(const std::string& name) : name_(name) {
        const std::string command = "exec jackd --no-realtime -n '" + name + "' -d dummy -r 44100 -p 512";
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "sh", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~TOwnJackServer() { Stop(); }

    // Up within ten seconds: a client can be opened on it.
    bool WaitUntilUp() const {
        for (int i = 0; pid_ && i < 100; ++i) {
            if (jack_client_t* probe =
                    jack_client_open("taktolino-probe", JackOptions(JackNoStartServer | JackServerName),
                                     nullptr, name_.c_str())) {
                jack_client_close(probe);
                return true;
            }
            std::this_thread::sleep_for(milliseconds(100));
        }
        return false;
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    std::string name_;
    pid_t pid_ = 0;
};

std::string CallbackAddress() {
    return std::to_string(reinterpret_cast<intptr_t>(&AudioStreamCallback));
}

bool JackdInstalled() {
    return std::system("command -v jackd >/dev/null 2>&1") == 0;
}

} // namespace

// The audio server stops (or crashes) while the window is open. Its host never calls the stream back
// again, and PortAudio's JACK host would wait ten minutes for a callback to acknowledge the stop: the
// engine must be destroyed at once instead, or closing the window hangs.
TEST(JackServerGone, TheEngineIsDestroyedWithoutWaitingForTheStream) {
    if (!JackdInstalled())
        GTEST_SKIP() << "jackd is not installed";
    const std::string name = "taktolino-gone-" + std::to_string(getpid());
    TOwnJackServer server(name);
    ASSERT_TRUE(server.WaitUntilUp()) << "the test's own JACK server did not come up";
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);

    ResetMetronomeState();
    TNewThreadManager manager;
    auto thread = std::make_unique<TTaktolinoPortaudioThread>(manager, &AudioStreamCallback, true);
    PortAudioThread.store(thread.get());
    thread->Config->HostApi = "JACK";
    for (const char* command : {"InitPortaudio", "OpenStreamPortaudio", "StartPortaudio"})
        ASSERT_TRUE(thread->HandleThreadMessage(TThreadMessageObject(command, CallbackAddress())));
    ASSERT_NE(thread->Config->Stream, nullptr);
    ASSERT_EQ(Pa_IsStreamActive(thread->Config->Stream), 1);

    server.Stop();
    // The old wait lasts ten minutes; long before that the watchdog fails the test instead of hanging.
    std::atomic<bool> destroyed{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !destroyed.load(); ++i)
            std::this_thread::sleep_for(milliseconds(100));
        if (!destroyed.load()) {
            std::fprintf(stderr, "the engine was not destroyed within a minute of the server's end\n");
            std::_Exit(1);
        }
    });
    thread.reset();
    destroyed = true;
    watchdog.join();
    unsetenv("JACK_DEFAULT_SERVER");
}
