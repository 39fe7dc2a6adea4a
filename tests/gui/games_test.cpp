// The games window on a real display with a real web server on loopback: a tab per game of
// the list, the window sized per game, the game's address with the user's identity, a
// "webgame:" report handed to the hall's callback and nothing else of a page reaching the
// program, an unreachable or damaged list giving a window without tabs, a game that does not
// load saying so, closing stopping the game.

#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QWebEngineView>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gui/games/game_centre_window.h"
#include "gui/games/game_page.h"
#include "gui_test_support.h"
#include "session/hall/hall_shared.h"
#include "web_click.h"

namespace {

using gui::games::GameCentreWindow;
using gui_test::application;
using gui_test::clickElement;
using gui_test::waitFor;

constexpr const char* kDigest = "0cc175b9c0f1b6a831c399e269772661";

const std::vector<std::pair<std::string, std::string>> kLinks = {
    {"own", "webgame:翻牌配对|10001|5|6"},
    {"other", "webgame:翻牌配对|10002|5|6"},
    {"room", "lumroomid:1001,0"},
    {"centre", "gamecenter:"},
    {"quit", "rcgame:quit"},
    {"file", "file:///etc/passwd"},
    {"last", "webgame:last|10001|1|2"},
};

// The operator's web server: game pages that say which game they are, and games lists.
class GameSite {
 public:
  GameSite() {
    // A game page that says which game it is, with a link for every kind of address a
    // game page might try.
    server_.Get(R"(/games/(\w+)\.html)", [](const httplib::Request& req, httplib::Response& res) {
      std::string links;
      for (const auto& [id, href] : kLinks)
        links += "<a id=\"" + id + "\" href=\"" + href + "\">" + id + "</a>";
      res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                          req.matches[1].str() +
                          "</title><style>a{display:block;height:24px}</style></head>"
                          "<body style=\"background:#2a6\"><h1>" +
                          req.matches[1].str() + "</h1>" + links + "</body></html>",
                      "text/html; charset=utf-8");
    });
    server_.Get("/lists/two.xml", [this](const httplib::Request&, httplib::Response& res) {
      ++listFetches;
      res.set_content(
          "<?xml version=\"1.0\" encoding=\"utf-8\"?><GameConfig><Games>"
          "<Game><Name>第一个</Name><URL>" +
              url("/games/first.html") +
              "</URL>"
              "<Width>400</Width><Height>300</Height></Game>"
              "<Game><Name>第二个</Name><URL>" +
              url("/games/second.html") +
              "</URL>"
              "<Width>520</Width><Height>410</Height></Game>"
              "</Games></GameConfig>",
          "application/xml");
    });
    server_.Get("/lists/damaged.xml", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<GameConfig><Games><Game><Name>坏</Name></Ga", "application/xml");
    });
    server_.Get("/lists/unloadable.xml", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<GameConfig><Games>"
          "<Game><Name>打不开</Name><URL>http://127.0.0.1:1/nothing.html</URL>"
          "<Width>300</Width><Height>200</Height></Game>"
          "<Game><Name>不存在</Name><URL>" +
              url("/missing/page.html") +
              "</URL>"
              "<Width>300</Width><Height>200</Height></Game>"
              "</Games></GameConfig>",
          "application/xml");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~GameSite() {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::atomic<int> listFetches{0};

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

struct Report {
  std::string game;
  std::int32_t a, b;
  bool operator==(const Report&) const = default;
};

struct Centre {
  explicit Centre(const std::string& listUrl) {
    application();
    shared.own.userId = 10001;
    shared.own.password = kDigest;
    shared.gamesListUrl = listUrl;
    window = std::make_unique<GameCentreWindow>(
        shared, [this](const std::string& game, std::int32_t a, std::int32_t b) {
          reports.push_back({game, a, b});
        });
    QObject::connect(window.get(), &GameCentreWindow::listShown, [this] { ++listsShown; });
  }
  // Shows the window and waits for its list.
  bool show() {
    const int before = listsShown;
    window->showCentre();
    return waitFor([&] { return listsShown > before; }, 60000);
  }
  QString pageUrl() const { return window->view()->url().toString(); }
  // Whether the view shows the page whose title is `title`, loaded.
  bool showing(const QString& title) const { return window->view()->title() == title; }
  bool click(const char* id) { return clickElement(window->view(), QString("#") + id); }
  bool opened(const std::string& address) {
    return waitFor([&] { return pageUrl().toStdString() == address; });
  }

  session::HallShared shared;
  std::unique_ptr<GameCentreWindow> window;
  std::vector<Report> reports;
  int listsShown = 0;
};

TEST(GameCentre, TwoGamesGiveTwoTabsEachSizingTheWindowAndOpeningItsAddress) {
  GameSite site;
  Centre c(site.url("/lists/two.xml"));
  ASSERT_TRUE(c.show());
  EXPECT_EQ(c.window->windowTitle(), "游戏中心");
  EXPECT_EQ(c.window->objectName(), "frmGameCentre");
  QTabBar* tabs = c.window->tabs();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "第一个");
  EXPECT_EQ(tabs->tabText(1), "第二个");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(c.window->size(), QSize(400, 320));
  // The games list's own origin gets the password digest with the id.
  EXPECT_TRUE(c.opened(site.url("/games/first.html") + "?userid=10001&password=" + kDigest))
      << c.pageUrl().toStdString();
  ASSERT_TRUE(waitFor([&] { return c.showing("first"); }, 60000))
      << c.window->view()->title().toStdString();

  tabs->setCurrentIndex(1);
  EXPECT_EQ(c.window->size(), QSize(520, 430));
  EXPECT_TRUE(c.opened(site.url("/games/second.html") + "?userid=10001&password=" + kDigest))
      << c.pageUrl().toStdString();
  ASSERT_TRUE(waitFor([&] { return c.showing("second"); }));
  EXPECT_FALSE(c.window->loadFailedLabel()->isVisible());
}

TEST(GameCentre, OnlyTheOwnUsersReportReachesTheHallAndNothingElseOfThePageDoes) {
  GameSite site;
  Centre c(site.url("/lists/two.xml"));
  ASSERT_TRUE(c.show());
  ASSERT_TRUE(waitFor([&] { return c.showing("first"); }, 60000));

  ASSERT_TRUE(c.click("own"));
  ASSERT_TRUE(waitFor([&] { return !c.reports.empty(); }));
  EXPECT_EQ(c.reports, (std::vector<Report>{{"翻牌配对", 5, 6}}));

  // Another user's report, the hall's own schemes, the panel's quit, a file: none reaches
  // the program, and the game stays where it was.
  const int refusedBefore = c.window->page()->refused();
  for (const char* id : {"other", "room", "centre", "quit", "file"}) ASSERT_TRUE(c.click(id)) << id;
  // The engine itself keeps a web page from files; the rest the gate refuses.
  ASSERT_TRUE(waitFor([&] { return c.window->page()->refused() >= refusedBefore + 4; }))
      << c.window->page()->refused();
  // A last report after them shows they were all handled before it.
  ASSERT_TRUE(c.click("last"));
  ASSERT_TRUE(waitFor([&] { return c.reports.size() == 2; }));
  EXPECT_EQ(c.reports.back(), (Report{"last", 1, 2}));
  EXPECT_TRUE(c.showing("first"));
  EXPECT_EQ(c.pageUrl().toStdString(),
            site.url("/games/first.html") + "?userid=10001&password=" + kDigest);
}

TEST(GameCentre, ClosingStopsTheGameAndShowingAgainStartsAtTheFirstGame) {
  GameSite site;
  Centre c(site.url("/lists/two.xml"));
  ASSERT_TRUE(c.show());
  c.window->tabs()->setCurrentIndex(1);
  ASSERT_TRUE(waitFor([&] { return c.showing("second"); }, 60000));

  c.window->close();
  EXPECT_FALSE(c.window->isVisible());
  ASSERT_TRUE(waitFor([&] { return c.pageUrl() == "about:blank"; }));

  ASSERT_TRUE(c.show());
  EXPECT_EQ(site.listFetches.load(), 2);  // every showing reads the list again
  EXPECT_TRUE(c.window->isVisible());
  EXPECT_EQ(c.window->tabs()->count(), 2);
  EXPECT_EQ(c.window->tabs()->currentIndex(), 0);
  ASSERT_TRUE(waitFor([&] { return c.showing("first"); }));
}

TEST(GameCentre, AnUnreachableOrDamagedListGivesAWindowWithoutTabs) {
  GameSite site;
  for (const std::string& list :
       {std::string("http://127.0.0.1:1/hall/Games.xml"), site.url("/lists/damaged.xml"),
        site.url("/lists/none.xml"), std::string("file:///etc/passwd"), std::string()}) {
    Centre c(list);
    ASSERT_TRUE(c.show()) << list;
    EXPECT_TRUE(c.window->isVisible()) << list;
    EXPECT_EQ(c.window->tabs()->count(), 0) << list;
    EXPECT_EQ(c.window->size(), QSize(492, 396)) << list;
    EXPECT_TRUE(c.reports.empty());
  }
}

TEST(GameCentre, AGameThatDoesNotLoadSaysSo) {
  GameSite site;
  Centre c(site.url("/lists/unloadable.xml"));
  ASSERT_TRUE(c.show());
  ASSERT_EQ(c.window->tabs()->count(), 2);
  QLabel* failed = c.window->loadFailedLabel();
  // Nobody listens where the first game should be.
  ASSERT_TRUE(waitFor([&] { return failed->isVisible(); }, 60000));
  EXPECT_EQ(failed->text(), GameCentreWindow::kLoadFailedText);
  EXPECT_EQ(failed->geometry(), c.window->view()->rect());
  // The server answers the second with "not found".
  c.window->tabs()->setCurrentIndex(1);
  ASSERT_TRUE(waitFor([&] { return !failed->isVisible(); }));
  ASSERT_TRUE(waitFor([&] { return failed->isVisible(); }, 60000));
  EXPECT_TRUE(c.window->grab().save(QString(RC_GUI_ARTIFACTS) + "/games_centre_load_failed.png"));
}

}  // namespace
