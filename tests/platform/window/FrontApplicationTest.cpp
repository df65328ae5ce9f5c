// The application in front on sway, from its layout tree and through its IPC socket.
#include "platform/window/FrontApplication.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Names = std::vector<std::string>;

// A workspace with gedit (Wayland) and an xterm started with -name notes-term (XWayland) tiled, and the program's own
// window (X window 4242, process 999) floating; `focus` is the workspace's focus order
// and `focused` the id of the view that has the focus (0: none).
std::string Tree(const std::string &focus, int focused)
{
    auto flag = [&](int id) { return std::string(id == focused ? "true" : "false"); };
    return R"({"id":1,"type":"root","focused":false,"focus":[2],"floating_nodes":[],"nodes":[
      {"id":2,"type":"output","name":"HEADLESS-1","focused":false,"focus":[3],"floating_nodes":[],"nodes":[
        {"id":3,"type":"workspace","name":"1","focused":false,"focus":[)" +
           focus + R"(],"nodes":[
          {"id":4,"type":"con","name":"notes.txt - gedit","app_id":"org.gnome.gedit","pid":100,"focused":)" +
           flag(4) + R"(,"focus":[],"nodes":[],"floating_nodes":[]},
          {"id":6,"type":"con","name":"xterm","app_id":null,"window":77,"pid":101,"focused":)" +
           flag(6) +
           R"(,"window_properties":{"class":"XTerm","instance":"notes-term","title":"xterm"},"focus":[],"nodes":[],"floating_nodes":[]}],
         "floating_nodes":[
          {"id":5,"type":"floating_con","name":"Quorvane Deza","app_id":null,"window":4242,"pid":999,"focused":)" +
           flag(5) +
           R"(,"window_properties":{"class":"Quorvane","instance":"quorvane"},"focus":[],"nodes":[],"floating_nodes":[]}]}]}]})";
}

} // namespace

TEST(SwayFrontApplication, TheFocusedViewOrTheOneTheKeysGoToBelowTheOwnWindow)
{
    struct Case {
        std::string focus;
        int focused;
        unsigned long own;
        Names want;
    };
    const Case cases[] = {
        {"4,6,5", 4, 4242, {"org.gnome.gedit"}},     // a Wayland window: its app id
        {"6,4,5", 6, 4242, {"XTerm", "notes-term"}}, // an X11 window: class and instance
        {"5,4,6", 5, 4242, {"org.gnome.gedit"}},     // the own window: the one focused before it
        {"5,6,4", 5, 4242, {"XTerm", "notes-term"}},
        {"5,6,4", 5, 0, {"Quorvane"}}, // no own window given; an instance name like the class adds nothing
        {"4,6,5", 0, 4242, {}},        // nothing has the focus
    };
    for (const Case &c : cases) {
        const auto got = SwayFrontApplication(Tree(c.focus, c.focused), c.own);
        ASSERT_TRUE(got.has_value()) << c.focus;
        EXPECT_EQ(*got, c.want) << c.focus << " focused " << c.focused;
    }
    EXPECT_FALSE(SwayFrontApplication("not json", 1).has_value());
    EXPECT_FALSE(SwayFrontApplication("[1,2]", 1).has_value());
}

TEST(SwayFrontApplication, OpenApplicationsLeaveTheOwnProcessOut)
{
    const auto apps = SwayOpenApplications(Tree("4,6,5", 4), 999);
    ASSERT_TRUE(apps.has_value());
    ASSERT_EQ(apps->size(), 2u);
    EXPECT_EQ((*apps)[0].Title, "notes.txt - gedit");
    EXPECT_EQ((*apps)[0].Names, Names{"org.gnome.gedit"});
    EXPECT_EQ((*apps)[1].Names, (Names{"XTerm", "notes-term"}));
}

TEST(SwayFrontApplication, TheTreeIsAskedForThroughTheIpcSocket)
{
    TempDir tmp;
    const std::string path = tmp.str() + "/sway-ipc.sock";
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 2), 0);
    const std::string tree = Tree("5,4,6", 5);
    std::string asked;
    std::thread compositor([&] {
        // First a well-formed answer, then one that stops short.
        for (int round = 0; round < 2; ++round) {
            const int c = ::accept(server, nullptr, nullptr);
            if (c < 0) return;
            char header[14];
            if (::recv(c, header, sizeof header, MSG_WAITALL) == sizeof header) asked.assign(header, sizeof header);
            std::string reply = "i3-ipc";
            const std::uint32_t size = static_cast<std::uint32_t>(tree.size()), type = 4;
            reply.append(reinterpret_cast<const char *>(&size), 4);
            reply.append(reinterpret_cast<const char *>(&type), 4);
            reply += round == 0 ? tree : tree.substr(0, 10);
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    });
    const auto got = SwayTree(path);
    const auto cut = SwayTree(path);
    compositor.join();
    ::close(server);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, tree);
    EXPECT_FALSE(cut.has_value());
    const std::uint32_t none = 0, getTree = 4;
    std::string want = "i3-ipc";
    want.append(reinterpret_cast<const char *>(&none), 4);
    want.append(reinterpret_cast<const char *>(&getTree), 4);
    EXPECT_EQ(asked, want);
    EXPECT_FALSE(SwayTree(tmp.str() + "/no-such.sock").has_value());
}
