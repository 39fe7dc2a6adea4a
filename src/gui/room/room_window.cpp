/*
 * Builds and runs the frameless window for one chat room: the constructor lays out the title strip
 * and a three-column body, then creates the session::Room with this window, the mic panels and the
 * admin windows as its views, and wires the control strip, chat frame, gift windows and user list
 * to the room's desks. The order of setup steps matters, because later steps use widgets and the
 * room made by earlier ones. A QTimer ticks the room, and the room's arrived messages are drained
 * by a socket notifier on its wake descriptor, or by the same timer when there is none. The
 * session::RoomView and GiftView callbacks forward to the chat, mic panels and gift windows, and
 * the GiftRequests methods forward to the gift desk. takeRoom hands the room to another owner;
 * closeEvent, exitRoom and the destructor stop the timer, notifier and publisher.
 */
#include "gui/room/room_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/clock.h"
#include "base/ole_date.h"
#include "chat/catalogues.h"
#include "session/room/chat_controller.h"
#include "chat/room_background.h"
#include "config/chat_cfg.h"
#include "gifts/gift_forms.h"
#include "gifts/gift_show_launcher.h"
#include "gui/plain_label.h"
#include "gui/timed_message.h"
#include "gui/room/admin_dialogs.h"
#include "gui/room/av_control_strip.h"
#include "gui/room/av_panel.h"
#include "gui/room/castle_label.h"
#include "gui/room/chat_frame.h"
#include "gui/room/gifts/gift_panel.h"
#include "gui/room/gifts/gift_windows.h"
#include "gui/room/gifts/horn_frame.h"
#include "gui/room/gifts/luxury_strip_frame.h"
#include "gui/room/mic_fee_gift_dialog.h"
#include "gui/room/mic_panels.h"
#include "gui/room/mic_publisher.h"
#include "gui/room/picture_button.h"
#include "gui/room/user_list_frame.h"
#include "media/capture/device_capture.h"
#include "media/log/media_log.h"
#include "session/games/game_addresses.h"
#include "session/hall/hall_shared.h"
#include "session/users/ip_location.h"
#include "session/users/user_rules.h"
#include "session/room/room_buttons.h"

namespace gui::room {
namespace {

// Title strip height; the buttons and logo use 6 px less (26 px), and the castle label is centred
// in it at (32 - 22) / 2 = 5 px from the top.
constexpr int kTitleHeight = 32;
constexpr int kCastleHeight = 22;
// Fixed width of the right column; the AD picture is scaled to it and the recharge button is
// right-aligned in it at 240 - 100 - 8 = 132.
constexpr int kRightColumnWidth = 240;
// Size of each picture button; the button row is 4 px taller than a button (29 px).
constexpr QSize kPictureButtonSize(100, 25);
// Public panel size; panel i sits at x = i * (222 + 4), so panel 2 starts at 452 and needs the row
// to be at least 674 px wide.
constexpr QSize kPublicPanelSize(222, 201);
constexpr int kPanelGap = 4;
// The mic kind that must name a gift price before the request goes out.
constexpr std::uint8_t kPaidMicKind = 5;

// fromStdString reads the bytes as UTF-8, so every std::string passed to Qt here is taken as
// UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Passed as a function rather than a value so the chat reads the wall clock each time it stamps a
// line.
chat::TimeOfDay timeOfDayNow() {
  const QTime t = QTime::currentTime();
  return chat::TimeOfDay{t.hour(), t.minute(), t.second()};
}

// The hall's castle block as the title strip's label keeps it.
chat::CastleRecord castleRecordOf(const session::KingQueen& kq) {
  // Only the latest block (`last`) and its local capture time feed the label.
  const proto::HallKingQueen& b = kq.last;
  chat::CastleRecord record;
  record.lordId = b.kingId;
  record.lordNick = b.kingNick;
  record.ladyId = b.queenId;
  record.ladyNick = b.queenNick;
  record.troops = b.troops;
  record.captureTimeLocal = kq.time1Local;
  return record;
}

// A picture of the room's folder, or nothing when the file is not there.
QPixmap roomPicture(const QString& appPath, const QString& name) {
  // The name is appended straight onto appPath, so appPath must already end in a path separator.
  const QString file = appPath + "Picture/Room/" + name;
  // A missing file gives a null pixmap; callers check isNull before using it.
  return QFile::exists(file) ? QPixmap(file) : QPixmap();
}

session::RoomSessionOptions sessionOptions(const RoomContext& ctx) {
  session::RoomSessionOptions options;
  options.clientId = ctx.clientId;
  options.adapterAddress = ctx.adapterAddress;
  // The session reads local time as an OLE date in a double on each call.
  options.localNow = [] { return static_cast<double>(base::oleNowLocal()); };
  // The lambda keeps only the pointer, so the IpLocation must outlive the room; without one the
  // option stays unset.
  if (const session::IpLocation* where = ctx.ipLocation) {
    options.ipLocation = [where](const std::string& dotted) { return where->getIPLocation(dotted); };
  }
  return options;
}

}  // namespace

// The construction order is fixed: widgets first, then views, the Room, its wiring, entry, the
// user list and finally the timer start.
RoomWindow::RoomWindow(const RoomContext& context, const session::RoomEntry& entry,
                       Callbacks callbacks)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint),
      ctx_(context),
      callbacks_(std::move(callbacks)),
      roomId_(entry.roomId) {
  setObjectName("frmChatMulti");
  setWindowTitle("房间");
  // -1 gives Qt's default tooltip duration, which depends on the length of the text.
  setToolTipDuration(-1);
  resize(1240, 700);

  // Holds every visible frame; the title strip, the panels and the mic and gift areas are all laid
  // out inside it.
  body_ = std::make_unique<QWidget>(this);
  body_->setObjectName("pnlBody");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The window is never made narrower than its frames need: the panels, the chat toolbar and
  // the user list's column all keep their place, and the title buttons stay on the strip.
  outer->setSizeConstraint(QLayout::SetMinimumSize);
  outer->addWidget(body_.get());
  buildTitleStrip();
  buildBody();

  // The room's topics, one frame each.
  setupAvPanels();
  // Must follow buildBody, since the buttons are children of pnlButtons_.
  setupPictureButtons();

  // The views the room's parts draw on exist first; the room connects its parts once.
  adminWindows_ = std::make_unique<AdminWindows>(
      *this, AdminWindows::Sinks{[this](const session::SystemLine& line) { showSystemLine(line); },
                                 [this](const std::string& style, const std::string& text) {
                                   showHtmlLine(room_->chat().lines().ownerWelcomeLine(style, text).html);
                                 }});
  // Must run before RoomParts is built, because the parts reference *micPanels_ and the publisher.
  setupMicViews();
  session::RoomParts parts{*this, *micPanels_, *adminWindows_};
  parts.publisher = micPublisher_.get();
  parts.giftView = this;
  parts.chat.programFolder = ctx_.appPath.toStdString();
  // Without catalogues the chat gets no emotion, word or gift tables and the room gets no seals.
  if (ctx_.catalogues) {
    parts.chat.emotions = &ctx_.catalogues->emotions();
    parts.chat.flowerWords = &ctx_.catalogues->colorWords();
    parts.chat.funWords = &ctx_.catalogues->funnyWords();
    parts.chat.gifts = &ctx_.catalogues->gifts();
    parts.seals = &ctx_.catalogues->seals();
  }
  if (ctx_.cfg) parts.chat.siteName = ctx_.cfg->siteName;
  parts.chat.timeOfDay = timeOfDayNow;
  // ctx_.cipher is dereferenced here, so the context must carry one.
  ownRoom_ = std::make_unique<session::Room>(*ctx_.cipher, base::SystemClock::instance(), std::move(parts),
                                             sessionOptions(ctx_));
  // room_ is the pointer every lambda uses; it keeps pointing at the Room even after takeRoom
  // moves ownRoom_ away.
  room_ = ownRoom_.get();
  // The admin windows get the desk only now, because it belongs to the room just created.
  adminWindows_->setDesk(room_->admin());
  // These steps need room_; setupChatFrame must come before setupGiftFrames, which hands
  // chatFrame_ to the gift windows.
  setupMics();
  wireControlStrip();
  setupChatFrame(entry.self);
  setupGiftFrames();
  setupPublicBackground();
  timer_ = new QTimer(this);
  timer_->setInterval(kProcessTickMs);
  // The tick connection is kept apart so takeRoom can cut just the tick and leave the message
  // draining below in place.
  tickConnection_ = connect(timer_, &QTimer::timeout, this, [this] { room_->tick(); });
  // The wake descriptor is read only after entry, which is why the notifier is made here and not
  // earlier.
  room_->enter(entry);
  if (room_->wakeFd() >= 0) {
    arrivals_ = new QSocketNotifier(room_->wakeFd(), QSocketNotifier::Read, this);
    connect(arrivals_, &QSocketNotifier::activated, this, [this] { room_->handleMessages(); });
  } else {
    // No arrival signal: the timer takes the messages too.
    connect(timer_, &QTimer::timeout, this, [this] { room_->handleMessages(); });
  }
  // The user lists exist once the room has been entered.
  setupUserListFrame();
  // Needs both chatFrame_ and userList_, so it follows the user list setup.
  wireGifts();
  // Started last, so no tick reaches a half-built window.
  timer_->start();
}

// After takeRoom, ownRoom_ is empty and the room is not closed here; the new owner has it.
RoomWindow::~RoomWindow() {
  timer_->stop();
  if (arrivals_) arrivals_->setEnabled(false);
  if (ownRoom_) ownRoom_->close();
  micPublisher_->stop();
}

std::unique_ptr<session::Room> RoomWindow::takeRoom() {
  // The new owner ticks the room from now on; the timer stays only to take what arrives when
  // the channel raises no arrival signal.
  disconnect(tickConnection_);
  // With a notifier the timer only ticked, so it is stopped outright; without one it keeps running
  // for handleMessages.
  if (arrivals_) timer_->stop();
  return std::move(ownRoom_);
}

// The strip has no layout: the logo, name, castle label and buttons are placed by hand, the
// buttons in placeTitleButtons.
void RoomWindow::buildTitleStrip() {
  imgTop_ = new QWidget(body_.get());
  imgTop_->setObjectName("img_top");
  imgTop_->setFixedHeight(kTitleHeight);
  imgTop_->setAttribute(Qt::WA_StyledBackground);
  const QString top = ctx_.appPath + "Picture/Room/top.png";
  // Falls back to a solid colour when top.png is absent.
  imgTop_->setStyleSheet(QFile::exists(top)
                             ? "#img_top{border-image:url(\"" + top + "\") 0 0 0 0 stretch stretch;}"
                             : "#img_top{background:#2f6fb6;}");
  // The filter lets the strip drag and maximise the frameless window.
  imgTop_->installEventFilter(this);

  imgLogo_ = plainLabel(QString(), imgTop_);
  imgLogo_->setObjectName("imgLogo");
  const QPixmap logo = roomPicture(ctx_.appPath, "Logo.png");
  // Scaled to 26 px high to sit 3 px inside the 32 px strip.
  if (!logo.isNull()) imgLogo_->setPixmap(logo.scaledToHeight(kTitleHeight - 6, Qt::SmoothTransformation));
  imgLogo_->adjustSize();
  imgLogo_->move(6, 3);

  lblRoomName_ = plainLabel(QString(), imgTop_);
  lblRoomName_->setObjectName("lblRoomName");
  lblRoomName_->setStyleSheet("color:white;font-weight:bold;");
  // Clicks and drags on the name fall through to the strip, so the name never blocks dragging.
  lblRoomName_->setAttribute(Qt::WA_TransparentForMouseEvents);

  auto button = [this](const char* name, const QString& text) {
    auto* b = new QToolButton(imgTop_);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    b->setAutoRaise(true);
    b->setStyleSheet("color:white;");
    return b;
  };
  btnClose_ = button("btnClose", "关闭");
  btnMax_ = button("btnMax", "最大化");
  btnMin_ = button("btnMin", "最小化");
  btnCollect_ = button("btnCollect", "收藏");
  btnSetRoom_ = button("btnSetRoom", "房间设置");
  // Shown once the own rights hold the room-settings right.
  btnSetRoom_->hide();
  // The room-settings button and the control strip's signal both open the same admin settings.
  connect(btnSetRoom_, &QToolButton::clicked, this, [this] { room_->admin().openSettings(); });
  connect(btnClose_, &QToolButton::clicked, this, &QWidget::close);
  connect(btnMax_, &QToolButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
  connect(btnMin_, &QToolButton::clicked, this, &QWidget::showMinimized);
  connect(btnCollect_, &QToolButton::clicked, this, &RoomWindow::collect);
}

// The left column holds the video, control, luxury and chat panels, with chat taking the spare
// height. The centre column has the horn width and the right column a fixed width.
void RoomWindow::buildBody() {
  auto* column = new QVBoxLayout(body_.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(imgTop_);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(4);
  // Stretch 1 makes the row take all the height below the title strip.
  column->addLayout(row, 1);

  // Each panel gets an empty zero-margin layout so the later setup steps can add their frame
  // through layout().
  auto panel = [this](const char* name) {
    auto* w = new QWidget(body_.get());
    w->setObjectName(name);
    auto* fill = new QVBoxLayout(w);
    fill->setContentsMargins(0, 0, 0, 0);
    return w;
  };

  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  pnlAv_ = panel("pnlAv");
  // Room for one row of public panels even before any panel exists.
  pnlAv_->setMinimumHeight(kPublicPanelSize.height());
  left->addWidget(pnlAv_);
  pnlControl_ = panel("pnlControl");
  left->addWidget(pnlControl_);
  // In the title strip, between the room's name and the buttons (placeTitleButtons).
  lblCastle_ = new CastleLabel(imgTop_, base::SystemClock::instance(), [] { return base::oleNowLocal(); },
                               ctx_.cfg ? ctx_.cfg->siteName : std::string(config::kDefaultSiteName));
  lblCastle_->setObjectName("frmAtfd");
  // Starts from the hall's shared castle block when the context has one; otherwise the label
  // starts without a record.
  if (ctx_.shared) lblCastle_->setRecord(castleRecordOf(ctx_.shared->kingQueen));
  // The luxury strip over the chat.
  pnlLuxury_ = panel("pnlLuxury");
  left->addWidget(pnlLuxury_);
  pnlChat_ = panel("pnlChat");
  left->addWidget(pnlChat_, 1);
  row->addLayout(left, 1);

  // Between the chat and the user lists: the horn screen over the gift panel.
  auto* middle = new QVBoxLayout;
  middle->setSpacing(4);
  pnlLaba_ = panel("pnlLaba");
  pnlLaba_->setMinimumHeight(HornFrame::kSize.height());
  // The horn area keeps at least the horn frame's height and takes the column's spare height.
  middle->addWidget(pnlLaba_, 1);
  pnlGift_ = panel("pnlGift");
  middle->addWidget(pnlGift_);
  auto* centre = new QWidget(body_.get());
  centre->setObjectName("pnlGifts");
  centre->setFixedWidth(HornFrame::kSize.width());
  centre->setLayout(middle);
  row->addWidget(centre);

  auto* right = new QVBoxLayout;
  right->setSpacing(4);
  auto* own = new QHBoxLayout;
  lblMyName_ = plainLabel(QString(), body_.get());
  lblMyName_->setObjectName("lblMyName");
  lblMyId_ = plainLabel(QString(), body_.get());
  lblMyId_->setObjectName("lblMyId");
  own->addWidget(lblMyName_, 1);
  own->addWidget(lblMyId_);
  right->addLayout(own);
  pnlUsers_ = panel("pnlUsers");
  right->addWidget(pnlUsers_, 1);
  lblBalance_ = plainLabel(QString(), body_.get());
  lblBalance_->setObjectName("lblBalance");
  right->addWidget(lblBalance_);
  imgAD_ = plainLabel(QString(), body_.get());
  imgAD_->setObjectName("imgAD");
  imgAD_->setCursor(Qt::PointingHandCursor);
  // A release on the AD picture opens the recharge page through eventFilter.
  imgAD_->installEventFilter(this);
  const QPixmap ad = roomPicture(ctx_.appPath, "AD.png");
  if (!ad.isNull()) imgAD_->setPixmap(ad.scaledToWidth(kRightColumnWidth, Qt::SmoothTransformation));
  right->addWidget(imgAD_);
  pnlButtons_ = new QWidget(body_.get());
  pnlButtons_->setObjectName("pnlButtons");
  // The buttons are placed with move(), so the row is given a fixed height instead of a layout.
  pnlButtons_->setFixedHeight(kPictureButtonSize.height() + 4);
  right->addWidget(pnlButtons_);
  auto* side = new QWidget(body_.get());
  side->setFixedWidth(kRightColumnWidth);
  side->setLayout(right);
  row->addWidget(side);
}

void RoomWindow::setupAvPanels() {
  // The public panels themselves come from the room as it is entered (createPublicPanel).
  // The strip needs the mixer lines; a window given none goes without it.
  if (!ctx_.audioSet) return;
  controlStrip_ = new AvControlStrip(pnlControl_, *ctx_.audioSet, ctx_.appPath.toStdString());
  controlStrip_->setObjectName("frmControl");
  // The panel is fixed to the strip's own height, so the chat below gets the rest.
  pnlControl_->setFixedHeight(controlStrip_->height());
  pnlControl_->layout()->addWidget(controlStrip_);
  // The desk exists once the room does; the strip is made before it.
  connect(controlStrip_, &AvControlStrip::roomSettings, this, [this] {
    // Guarded, because the strip is made before the room exists.
    if (room_) room_->admin().openSettings();
  });
}

void RoomWindow::setupMicViews() {
  const session::HallShared* shared = ctx_.shared;
  micPublisher_ = std::make_unique<OwnMicPublisher>(
      ctx_.appPath.toStdString(), [shared] { return shared ? shared->publishBitrateKbps : 120; },
      media::deviceCapture());
  MicPanels::Setup setup;
  setup.area = body_.get();
  setup.programFolder = ctx_.appPath.toStdString();
  // These callbacks use room_, which is set only after the mic views exist; they must not be
  // invoked earlier.
  setup.showLine = [this](const session::SystemLine& line) { room_->chat().showSystemLine(line); };
  setup.micChangeLine = [this](const proto::RoomUser& user, std::uint8_t newKind, std::uint8_t oldKind) {
    room_->chat().router().micChange(static_cast<std::int32_t>(user.userId), user.nick, oldKind, newKind);
  };
  setup.usersChanged = [this] { usersChanged(); };
  setup.giftName = [this](std::int32_t giftId) {
    const gifts::GiftItem* gift = ctx_.catalogues ? ctx_.catalogues->gifts().findGift(giftId) : nullptr;
    // Without a catalogue entry the gift's id is shown as text, so id 37 shows as "37".
    return gift ? gift->giftName : std::to_string(giftId);
  };
  micPanels_ = std::make_unique<MicPanels>(std::move(setup), *micPublisher_);
}

void RoomWindow::setupMics() {
  room_->mics().setDebugLog(
      [](const std::string& text) { media::writeMediaLog(media::LogLevel::Debug, "mic", text); });
  // Ties the panels to the session and the mic desk; this needs room_ and so follows the Room's
  // creation.
  micPanels_->attach(room_->session(), room_->mics());
  connect(micPanels_.get(), &MicPanels::chatUserChosen, this, &RoomWindow::chooseChatUser);
  connect(micPanels_.get(), &MicPanels::userInfoRequested, this, &RoomWindow::showUserInfo);
  // The gift desk holds the balances; a mic answer tells the coins alone.
  connect(micPanels_.get(), &MicPanels::coinsShown, this,
          [this](std::int32_t coins) { room_->gifts().setCoins(coins); });
}

void RoomWindow::wireControlStrip() {
  if (!controlStrip_) return;
  connect(controlStrip_, &AvControlStrip::micKindChosen, this, [this](int kind) {
    // A paid mic names its price first; cancelling the price asks for nothing.
    if (kind == kPaidMicKind) {
      // Without catalogues no price can be chosen, so the paid mic request is dropped.
      if (!ctx_.catalogues) return;
      const auto price = MicFeeGiftDialog::ask(this, ctx_.catalogues->gifts(), ctx_.appPath);
      // The desk receives the chosen gift id and count as the price.
      if (price) room_->mics().requestMic(kPaidMicKind, static_cast<std::uint32_t>(price->giftId), price->count);
      return;
    }
    // Every kind other than the paid one goes out without a price.
    room_->mics().requestMic(static_cast<std::uint8_t>(kind));
  });
  connect(controlStrip_, &AvControlStrip::myPrivateMic, this, [this] { micPanels_->openPrivateMicManager(); });
  connect(controlStrip_, &AvControlStrip::micSwitched, this,
          [this](bool closed) { micPanels_->setMicClosed(closed); });
  connect(controlStrip_, &AvControlStrip::muteSwitched, this,
          [this](bool muted) { micPanels_->setOthersMuted(muted); });
  // The strip's current choice is pushed once before connecting, so the desk matches the strip
  // from the start.
  room_->mics().setRecordingAllowed(controlStrip_->recordAllowed());
  connect(controlStrip_, &AvControlStrip::recordAllowedChanged, this,
          [this](bool allowed) { room_->mics().setRecordingAllowed(allowed); });
}

void RoomWindow::setupChatFrame(const proto::SelfInfo& self) {
  ChatFrame::Options options;
  options.programFolder = ctx_.appPath;
  // Guest status comes from the own level alone.
  options.guest = self.level == session::kGuestLevel;
  if (ctx_.cfg) {
    options.settings = ctx_.cfg;
    // A guest's own files live in the folder "0".
    options.userConfigPath = q(ctx_.cfg->userFolder(options.guest ? 0 : static_cast<std::int32_t>(self.userId)) +
                               "Config.ini");
    options.roomPictureBase = ctx_.cfg->roomPictureBase;
  }
  // The game panel gets an address only when the hall gave an egg game URL; it is built from that
  // URL, the own id and the own password.
  if (ctx_.shared && !ctx_.shared->eggGameUrl.empty()) {
    options.gamePanelAddress = q(session::games::eggPageAddress(
        ctx_.shared->eggGameUrl, static_cast<std::int32_t>(self.userId),
        ctx_.shared->own.password));
  }
  chatFrame_ = new ChatFrame(pnlChat_, room_->chat(), options);
  chatFrame_->setObjectName("frmChat");
  chatFrame_->setRoomNumber(roomId_);
  pnlChat_->layout()->addWidget(chatFrame_);
  connect(chatFrame_, &ChatFrame::enterRoomRequested, this, [this](proto::RoomId roomId) {
    // A link to the room already shown is ignored; any other room opens with 0 as the second
    // argument.
    if (callbacks_.openRoom && roomId != roomId_) callbacks_.openRoom(roomId, 0);
  });
  connect(chatFrame_, &ChatFrame::rechargeRequested, this, &RoomWindow::openRecharge);
  connect(chatFrame_, &ChatFrame::roomNoticeRequested, this,
          [this](const QString& text) { room_->admin().postNotice(text.toStdString()); });
  connect(chatFrame_, &ChatFrame::allClearRequested, this,
          [this](int userId) { askForceClear(static_cast<std::uint32_t>(userId)); });
  // The links of the chat screens: a name opens the user menu the lists have, "点击打开私麦"
  // opens that private mic, "欢迎" welcomes the user with a room notice.
  connect(chatFrame_, &ChatFrame::userMenuRequested, this, [this](int userId, const QPoint& at) {
    // userList_ is made only after entry while the chat frame exists earlier, hence the check.
    if (userList_) userList_->openUserMenu(static_cast<std::uint32_t>(userId), at);
  });
  connect(chatFrame_, &ChatFrame::privateMicRequested, this, [this](int userId) {
    room_->mics().connectPrivateMic(static_cast<std::uint32_t>(userId), base::SystemClock::instance().now());
  });
  connect(chatFrame_, &ChatFrame::welcomeRequested, this, [this](int userId) {
    // A notice is posted only when the chat produces text for that user.
    if (const auto text = room_->chat().welcomeNotice(userId)) room_->admin().postNotice(*text);
  });
}

void RoomWindow::setupPublicBackground() {
  // Without configuration there is no picture base, so no background is fetched.
  if (!ctx_.cfg) return;
  const std::string address = chat::publicBackgroundAddress(ctx_.cfg->roomPictureBase, roomId_);
  // A local prefix the chat frame shows itself.
  if (address.empty()) return;
  // Fetched pictures are cached under the program folder's picture cache.
  backgrounds_ = std::make_unique<net::PictureCache>(ctx_.appPath.toStdString() + chat::kPictureCacheFolder);
  backgrounds_->request(address, [this](const net::PictureFetchResult& result) {
    // Any thread: the screen is set on the window's own.
    QMetaObject::invokeMethod(this, [this, result] {
      if (result.file.empty()) {
        // The screen stays white, as for a local picture that is not there.
        media::writeMediaLog(media::LogLevel::Info, "room",
                             "public background of room " + std::to_string(roomId_) + ": " +
                                 net::pictureFetchErrorText(result.error));
        return;
      }
      // A successful fetch hands the cached file's path to the public chat screen.
      room_->chat().router().publicScreen().setBackground(result.file.string());
    }, Qt::QueuedConnection);
  });
}

void RoomWindow::setupUserListFrame() {
  userList_ = new UserListFrame(pnlUsers_, room_->session(), ctx_.appPath.toStdString());
  userList_->setObjectName("frmUserList");
  pnlUsers_->layout()->addWidget(userList_);
  // A user chosen in the lists becomes the chat's recipient.
  if (ctx_.catalogues) {
    const gifts::SealCatalogue& seals = ctx_.catalogues->seals();
    // The resolver returns a path relative to the program folder, or an empty string when the seal
    // is unknown or has no picture; it holds the catalogue by reference.
    userList_->setSealPictures([&seals](std::int32_t sealId) {
      const gifts::SealItem* seal = seals.findSeal(sealId);
      return seal && !seal->pictureFile.empty() ? "Picture/Seal/" + seal->pictureFile : std::string();
    });
  }
  connect(userList_, &UserListFrame::chatUserChosen, this, &RoomWindow::chooseChatUser);
  connect(userList_, &UserListFrame::privateMicRequested, this,
          [this](std::uint32_t userId) { room_->mics().connectPrivateMic(userId, base::SystemClock::instance().now()); });
  // A queue move names the user; the row is where the desk's queue has him now, whichever
  // tab the menu was opened on.
  connect(userList_, &UserListFrame::queueMoveRequested, this,
          [this](std::uint32_t userId, session::MoveDirection direction) {
            const auto row = room_->mics().queue().rowOf(userId);
            // A user not in the queue gives no row, and the request is dropped.
            if (!row) return;
            // moveInQueue names no user, so the user's current row is selected first and the move
            // acts on that selection.
            room_->mics().selectQueueRow(userId, *row);
            // The list's direction enum is cast to the protocol's one.
            room_->mics().moveInQueue(static_cast<proto::MoveDirection>(direction));
          });
}

void RoomWindow::wireGifts() {
  // What asks for the gift windows goes to the room's gift desk, which checks it and opens
  // the window when there is one.
  session::GiftDesk& gifts = room_->gifts();
  // These lambdas hold the desk by reference, so they follow the Room object itself and not room_.
  connect(chatFrame_, &ChatFrame::exchangeRequested, this, [&gifts] { gifts.exchange(); });
  connect(chatFrame_, &ChatFrame::showGiftListRequested, this, [&gifts] { gifts.giftHistory(); });
  connect(userList_, &UserListFrame::giftUserChosen, this,
          [&gifts](std::uint32_t userId) { gifts.chooseReceiver(userId); });
  connect(userList_, &UserListFrame::sealDialogRequested, this,
          [&gifts](std::uint32_t userId) { gifts.sealDialog(userId); });
}

void RoomWindow::setupGiftFrames() {
  // Empty fallback catalogues keep the gift and seal pointers non-null when the context has none.
  static const gifts::GiftCatalogue kNoGifts;
  static const gifts::SealCatalogue kNoSeals;
  GiftWindows::Setup setup;
  setup.window = this;
  setup.content = body_.get();
  setup.programFolder = ctx_.appPath;
  setup.gifts = ctx_.catalogues ? &ctx_.catalogues->gifts() : &kNoGifts;
  setup.seals = ctx_.catalogues ? &ctx_.catalogues->seals() : &kNoSeals;
  setup.lines = &room_->chat().lines();
  setup.emotions = &room_->chat().emotions();
  setup.settings = ctx_.cfg;
  setup.clock = &base::SystemClock::instance();
  // Read on each call, so the gift windows always see the current own id and nick.
  setup.ownId = [this] { return room_->self().userId; };
  setup.ownNick = [this] { return room_->self().nick; };
  setup.roomId = static_cast<std::uint32_t>(roomId_);
  giftWindows_ = new GiftWindows(std::move(setup));
  giftWindows_->setChatFrame(chatFrame_);
  // The gift windows build the frames of the gift, horn and luxury panels; the lucky bar goes onto
  // the chat frame.
  pnlGift_->layout()->addWidget(giftWindows_->makePanel(pnlGift_));
  pnlLaba_->layout()->addWidget(giftWindows_->makeHornFrame(pnlLaba_));
  pnlLuxury_->layout()->addWidget(giftWindows_->makeLuxuryStrip(pnlLuxury_));
  giftWindows_->makeLuckyBar(chatFrame_);
  connect(giftWindows_, &GiftWindows::enterRoomRequested, this, [this](int roomId) {
    if (callbacks_.openRoom && roomId != roomId_) callbacks_.openRoom(roomId, 0);
  });
  connect(giftWindows_, &GiftWindows::exchangeRequested, this, [this] { room_->gifts().exchange(); });
  connect(giftWindows_, &GiftWindows::historyRequested, this, [this] { room_->gifts().giftHistory(); });
  connect(giftWindows_, &GiftWindows::batchGiftRequested, this, [this] { room_->gifts().batchGift(); });
  // The video panels' gift buttons and their menu's "赠送礼物".
  connect(micPanels_.get(), &MicPanels::giftUserChosen, this,
          [this](std::uint32_t userId) { room_->gifts().chooseReceiver(userId); });
  // Quick gifts from a video panel go straight to the gift windows without passing through the
  // desk here.
  connect(micPanels_.get(), &MicPanels::quickGiftRequested, giftWindows_, &GiftWindows::sendQuickGift);
  connect(micPanels_.get(), &MicPanels::quickGiftChooserRequested, this,
          [this](std::uint32_t, QPoint at) { giftWindows_->showQuickGiftChooser(at); });
  // This window is the default request sink; setGiftRequests can swap in another.
  giftWindows_->setRequests(this);
  // Asks the desk for the balances once the frames that show them exist.
  room_->gifts().showBalances();
}

void RoomWindow::setGiftRequests(GiftRequests* requests) { giftWindows_->setRequests(requests); }

void RoomWindow::setupPictureButtons() {
  auto make = [this](const char* name, const QString& normal, const QString& down) {
    auto* b = new PictureButton(pnlButtons_);
    b->setObjectName(name);
    b->resize(kPictureButtonSize);
    b->setButtonStyle(PictureButton::Style::NoFrame);
    // Every draw option is switched off, so the button draws only its two pictures.
    b->setDrawOptions(PictureButton::DrawOptions{false, {}, false, {}, false, {}, false, {}, false});
    b->loadImages(ctx_.appPath + "Picture/Room/" + normal, ctx_.appPath + "Picture/Room/" + down);
    return b;
  };
  btnGameCentre_ = make("btnGameCentre", "GameCentre0.png", "GameCentre1.png");
  btnGameCentre_->setToolTip("游戏中心");
  // The game centre sits 8 px from the left; recharge mirrors it against the right edge.
  btnGameCentre_->move(8, 2);
  btnRecharge_ = make("btnRecharge", "Recharge0.png", "Recharge1.png");
  btnRecharge_->setToolTip("充值");
  btnRecharge_->move(kRightColumnWidth - kPictureButtonSize.width() - 8, 2);
  connect(btnGameCentre_, &PictureButton::clicked, this, &RoomWindow::openGameCentre);
  connect(btnRecharge_, &PictureButton::clicked, this, &RoomWindow::openRecharge);
}

void RoomWindow::placeTitleButtons() {
  // From the right edge: close, then maximise, minimise, collect and room settings, each left
  // of the last. The edge is the window's: a strip laid out wider than the window (content
  // that needs more room than the window has) must not take the buttons out of sight.
  int right = std::min(imgTop_->width(), imgTop_->mapFrom(this, QPoint(width(), 0)).x()) - 5;
  for (QToolButton* b : {btnClose_, btnMax_, btnMin_, btnCollect_, btnSetRoom_}) {
    // Hidden buttons, such as room settings without the right, are skipped so the others close up.
    if (!b->isVisibleTo(this)) continue;
    b->resize(b->sizeHint().width(), kTitleHeight - 6);
    right -= b->width();
    b->move(right, 0);
  }
  // The name starts 10 px right of the logo and may run up to 10 px short of the leftmost button.
  const int nameLeft = imgLogo_->x() + imgLogo_->width() + 10;
  const int nameRight = right - 10;
  // Clamped to the free space: a 300 px hint with 200 px free gets 200, and with no space left it
  // gets 0.
  const int nameWidth = std::clamp(lblRoomName_->sizeHint().width(), 0, std::max(0, nameRight - nameLeft));
  lblRoomName_->setGeometry(nameLeft, 0, nameWidth, kTitleHeight);
  if (lblCastle_) {
    // The castle label starts 20 px after the name and fills the rest up to nameRight, never a
    // negative width.
    const int castleLeft = nameLeft + nameWidth + 20;
    lblCastle_->setGeometry(castleLeft, (kTitleHeight - kCastleHeight) / 2, std::max(0, nameRight - castleLeft),
                            kCastleHeight);
  }
}

void RoomWindow::openRecharge() {
  if (!ctx_.cfg) return;
  // The page address is built from the own id and this room; without configuration nothing opens.
  QDesktopServices::openUrl(QUrl(q(ctx_.cfg->rechargePageUrl(static_cast<std::int32_t>(room_->self().userId), roomId_))));
}

void RoomWindow::openGameCentre() {
  // A level that is refused gets the reason as a system line instead of the game centre.
  if (auto refusal = session::gameCentreRefusal(room_->self().level)) {
    showSystemLine(*refusal);
    return;
  }
  if (callbacks_.openGameCentre) callbacks_.openGameCentre();
}

void RoomWindow::collect() { room_->session().collect(); }

void RoomWindow::chooseChatUser(std::uint32_t userId) {
  // Only users listed in the room's store can be chosen; an unknown id, or no users yet, does
  // nothing.
  session::RoomUsers* users = room_->session().users();
  const proto::RoomUser* user = users ? users->store().listedUser(userId) : nullptr;
  if (!user) return;
  chatFrame_->selectRecipient(static_cast<std::int32_t>(userId), q(user->nick));
  // The gift panel's receiver follows the chat's.
  if (giftWindows_) giftWindows_->selectGiftReceiver(userId, user->nick);
}

void RoomWindow::showUserInfo(std::uint32_t userId) {
  // The same request as the user menu's "查看资料", with its checks.
  room_->session().chooseUserMenuItem(session::SubMenuEnum::DispInfo, userId, base::SystemClock::instance().now());
}

void RoomWindow::askForceClear(std::uint32_t userId) {
  // The desk returns a question only when the clear is allowed; the confirm goes out only if the
  // user then agrees.
  const auto question = room_->admin().askForceClear(userId);
  if (question && confirmForceClear(this, QString::fromStdString(*question))) room_->admin().confirmForceClear(userId);
}

void RoomWindow::forwardCastleNotice(const session::CastleNotice& notice,
                                     const proto::HallKingQueenRights* rights) {
  // The window only forwards the notice and rights to the session.
  room_->session().castleNotice(notice, rights);
}

void RoomWindow::castleNotice(const session::CastleNotice&) {
  // The hall has taken the block in already; the label copies it as the hall keeps it.
  // The castle line is the room's own: it reached the chat before this call.
  if (ctx_.shared) lblCastle_->setRecord(castleRecordOf(ctx_.shared->kingQueen));
}

// --- events ---------------------------------------------------------------------------

void RoomWindow::closeEvent(QCloseEvent* event) {
  // The close always goes ahead; the room is shut down as part of it.
  event->accept();
  timer_->stop();
  if (arrivals_) arrivals_->setEnabled(false);
  // The session releases the own mics, leaves and reports the exit; after a forced exit it
  // has nothing left to send. Either way nothing goes on publishing.
  room_->close();
  // Stopped after the room has closed, so nothing is published once the room has left.
  micPublisher_->stop();
}

void RoomWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The strip's width changes with the window, so the buttons and name are placed again.
  placeTitleButtons();
}

void RoomWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  const QString nick = q(room_->self().nick);
  // Nicks of kNickCutAt characters or more are cut to their first 14 characters plus an ellipsis.
  lblMyName_->setText(nick.size() >= kNickCutAt ? nick.left(14) + "…" : nick);
  lblMyId_->setText(QString::number(room_->self().userId));
  // The chat editor gets focus each time the window is shown.
  chatFrame_->focusEditor();
  placeTitleButtons();
  // The caption starts at the right edge, so the label needs its width first.
  if (!lblCastle_->marquee().active()) lblCastle_->setActive(true);
}

bool RoomWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgTop_) {
    // The title strip drags the frameless window.
    if (event->type() == QEvent::MouseButtonPress) {
      // The offset from the window's top-left to the press point keeps the window under the cursor
      // while dragging.
      dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - frameGeometry().topLeft();
    } else if (event->type() == QEvent::MouseMove &&
               (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) && !isMaximized()) {
      move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragFrom_);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      isMaximized() ? showNormal() : showMaximized();
    }
  } else if (watched == imgAD_ && event->type() == QEvent::MouseButtonRelease) {
    openRecharge();
  }
  // The event is not consumed, so the strip and the AD label still receive it.
  return QWidget::eventFilter(watched, event);
}

// --- session::RoomView ----------------------------------------------------------------

void RoomWindow::setCaption(const std::string& caption, const std::string& roomName) {
  setWindowTitle(q(caption));
  lblRoomName_->setText(q(roomName));
  // The name's width changes, so the name, castle label and buttons are laid out again.
  placeTitleButtons();
}

void RoomWindow::setControlRights(std::uint8_t micKinds, bool roomSettings) {
  // Shown or hidden first, since placeTitleButtons skips hidden buttons.
  btnSetRoom_->setVisible(roomSettings);
  placeTitleButtons();
  // The chat toolbar's buttons that depend on the own rights follow them too.
  if (chatFrame_ && room_) {
    if (const session::RoomUsers* users = room_->session().users()) {
      // The chat toolbar's buttons come from the effective exchange right and the own level.
      chatFrame_->showRightsButtons(chat::rightsButtons(users->effectiveRights().exchange, users->self().level));
    }
  }
  if (!controlStrip_) return;
  // Control strip limits are set only when the strip exists.
  controlStrip_->setAllowedKinds(micKinds);
  controlStrip_->setRoomSettingsAllowed(roomSettings);
}

void RoomWindow::createPublicPanel(std::size_t index, bool open) {
  auto* panel = new AvPanel(pnlAv_, ctx_.appPath.toStdString());
  panel->setObjectName("AVRecv" + QString::number(index));
  // The panel asks the session for media servers each time it needs them.
  panel->setRtmpServersSource([this] { return room_->session().mediaServers(); });
  const int x = static_cast<int>(index) * (kPublicPanelSize.width() + kPanelGap);
  panel->setHomeBounds(QRect(QPoint(x, 0), kPublicPanelSize));
  // The panels sit side by side at fixed places: the row is as wide as they are.
  pnlAv_->setMinimumWidth(std::max(pnlAv_->minimumWidth(), x + kPublicPanelSize.width()));
  panel->show();
  publicPanels_.push_back(panel);
  // The mic panels take over the new panel with its open state.
  micPanels_->addPublicPanel(panel, open);
}

void RoomWindow::showMicTime(std::size_t index, std::int64_t remainingMs) {
  if (index < publicPanels_.size()) {
    // Negative remaining time shows as 0; an index with no panel is ignored.
    publicPanels_[index]->setMicTime(static_cast<std::uint32_t>(std::max<std::int64_t>(0, remainingMs)));
  }
}

void RoomWindow::userLeft(const proto::RoomUser& user, bool announce) {
  // The chat handles the leave line, then every public panel still showing this user is cleared.
  room_->chat().userLeft(user, announce);
  for (AvPanel* panel : publicPanels_) {
    if (panel->occupied() && panel->userId() == user.userId) panel->clear();
  }
}

void RoomWindow::showSystemLine(const session::SystemLine& line) { room_->chat().showSystemLine(line); }

void RoomWindow::showHtmlLine(const std::string& html) { room_->chat().showHtmlLine(html); }

void RoomWindow::clearChatScreens() { room_->chat().clearChatScreens(); }

void RoomWindow::userEntered(const proto::RoomUser& user) { room_->chat().userEntered(user); }

void RoomWindow::usersChanged() {
  // The user list exists only after entry, so earlier changes are dropped.
  if (userList_) userList_->usersChanged();
}

void RoomWindow::showBalances(std::int32_t coins, std::int32_t points) {
  // The gift windows show the same coins and points as the label.
  lblBalance_->setText("金币：" + QString::number(coins) + "    积分：" + QString::number(points));
  if (giftWindows_) giftWindows_->showBalances(coins, points);
}

void RoomWindow::roomInfoChanged(const proto::RoomInfo& room) {
  lblRoomName_->setText(q(room.name));
  // A new name changes the label's width, so the strip is laid out again.
  placeTitleButtons();
}

void RoomWindow::showUserProfile(const proto::UserProfile& profile) { profiles_.show(profile); }

void RoomWindow::exitRoom(std::uint32_t, const std::string&) {
  // The owner says why when it drops the room; the window only stops drawing.
  timer_->stop();
  if (arrivals_) arrivals_->setEnabled(false);
  micPublisher_->stop();
  hide();
}

// --- session::GiftView ----------------------------------------------------------------

session::GiftSwitches RoomWindow::switches() const {
  // With no chat frame every switch keeps its default.
  if (!chatFrame_) return {};
  return session::GiftSwitches{chatFrame_->flashEnabled(), chatFrame_->giftSoundEnabled(), chatFrame_->hornEnabled()};
}

void RoomWindow::selectGiftReceiver(std::uint32_t userId, const std::string& nick) {
  if (giftWindows_) giftWindows_->selectGiftReceiver(userId, nick);
}

void RoomWindow::playSound(session::GiftSound, const std::string& path) {
  if (giftWindows_) giftWindows_->playSound(path);
}

void RoomWindow::shakeWindow() {
  if (giftWindows_) giftWindows_->shakeWindow();
}

void RoomWindow::showLuxuryStrip(const session::LuxuryStrip& strip) {
  if (giftWindows_) giftWindows_->showLuxuryTable(strip.html);
}

void RoomWindow::showLuckyBar(const session::LuckyBarLine& line) {
  if (giftWindows_) giftWindows_->showLuckyLine(line.html);
}

void RoomWindow::showHorn(const session::HornLine& horn) {
  if (giftWindows_) giftWindows_->showHornLine(horn.line, horn.clearFirst);
}

void RoomWindow::showHornNews(const chat::Line& line) {
  if (giftWindows_) giftWindows_->showHornNews(line);
}

void RoomWindow::askFireworks(const session::FireworksQuestion& question) {
  if (!giftWindows_) return;
  // Whatever the dialog answers goes straight back to the desk with the question.
  room_->gifts().answerFireworks(question, giftWindows_->askFireworks(question.text));
}

void RoomWindow::askDedication(const session::DedicationRequest& request) {
  if (!giftWindows_) return;
  const auto words = giftWindows_->askDedication(request.askReceiver);
  // A cancelled dialog sends nothing.
  if (!words) return;
  // The receiver chosen in the dialog is used only when the request asked for one; otherwise the
  // request's own receiver stays.
  room_->gifts().sendDedicated(request, request.askReceiver ? words->receiver : request.receiver, words->words);
}

void RoomWindow::showBatchGift(const std::vector<session::BatchGiftUser>& users) {
  if (!giftWindows_) return;
  std::vector<gifts::BatchUser> listed;
  for (const session::BatchGiftUser& u : users) {
    listed.push_back(gifts::BatchUser{u.userId, u.nick, u.memberType, u.roomRole, u.level, false});
  }
  // The desk lists only whom the own user may see.
  giftWindows_->showBatchGift(listed, room_->self().userId, true);
}

void RoomWindow::showExchange(std::int32_t points) {
  if (giftWindows_) giftWindows_->showExchange(points);
}

void RoomWindow::playFlashEffect(const session::GiftShowFacts& gift) {
  // Effects and cards play only when the context has a gift show launcher.
  if (ctx_.giftShows) ctx_.giftShows->playEffect(gift.flashPath);
}

void RoomWindow::startGiftPlayer(const session::GiftShowFacts& gift) {
  if (!ctx_.giftShows) return;
  // The session's facts are copied field by field into the launcher's card, with the two card
  // texts becoming textA and textB.
  gifts::GiftShowFacts card;
  card.senderName = gift.senderName;
  card.receiverName = gift.receiverName;
  card.giftId = static_cast<std::int32_t>(gift.giftId);
  card.count = gift.count;
  card.textA = gift.cardText1;
  card.textB = gift.cardText2;
  // The card flies a dozen copies of the gift's own picture, as the gift panel shows it.
  if (ctx_.catalogues) {
    // The catalogue entry, found by the gift id, adds its facts under the program folder when
    // catalogues exist.
    gifts::addCatalogueFacts(card, ctx_.catalogues->gifts().findGift(card.giftId), ctx_.appPath.toStdString());
  }
  ctx_.giftShows->startCard(card);
}

void RoomWindow::showSealDialog(std::uint32_t userId) {
  if (giftWindows_) giftWindows_->showSealDialog(userId);
}

void RoomWindow::showGiftHistory(gifts::GiftDetail& history) {
  if (giftWindows_) giftWindows_->showGiftHistory(history);
}

void RoomWindow::giftHistoryChanged(const gifts::GiftDetail&) {
  if (giftWindows_) giftWindows_->giftHistoryChanged();
}

// --- GiftRequests ---------------------------------------------------------------------

void RoomWindow::sendGift(std::uint32_t receiver, std::int32_t count, std::int32_t giftId, bool anonymous) {
  // The desk takes the gift id before the count, the reverse of this method's order.
  room_->gifts().sendGift(receiver, static_cast<std::uint32_t>(giftId), count, anonymous);
}

void RoomWindow::sendBatch(const std::vector<std::uint32_t>& receivers, std::int32_t count, std::int32_t giftId,
                           bool anonymous) {
  // For a batch the desk takes the gift id and count before the receivers.
  room_->gifts().sendBatch(static_cast<std::uint32_t>(giftId), count, receivers, anonymous);
}

void RoomWindow::addSeal(std::uint32_t userId, std::int32_t sealId) { room_->gifts().sendSeal(userId, sealId); }

void RoomWindow::exchange(std::int64_t amount, const std::string& password) {
  // The dialog made the same checks; a refusal here would be the desk's own.
  if (const auto refusal = room_->gifts().sendExchange(amount, password)) {
    TimedMessage::showMessage(this, gifts::kExchangeTitle, q(*refusal));
  }
}

void RoomWindow::sendHorn(const proto::HornParams& params, const std::string& message) {
  // Horn parameters and text go to the gift desk unchanged.
  room_->gifts().sendHorn(params, message);
}

}  // namespace gui::room
