// オプション > 設定…: the options window. Every change takes effect at once and is kept.
#include "Main/MainForm.h"
#include "Main/WindowTexts.h"
#include "platform/Cp932.h"

namespace {

using TKind = TControl::TKind;

// The key and pad columns lie 100 apart and the fields are 90 wide, which leaves a gap of 10.
constexpr float kActionColumn = 0, kKey1Column = 190, kKey2Column = 290, kPadColumn = 390, kFieldWidth = 90;

// Slots are numbered from 1 in the name: GUNS has KEY_GUNS_1 and KEY_GUNS_2. These are control
// names only; the ini file keeps both keys under KEY_GUNS.
std::string KeyFieldName(int action, int slot)
{
    return std::string("KEY_") + ActionInfo(action).Key + "_" + std::to_string(slot + 1);
}

std::string PadFieldName(int action) { return std::string("PAD_") + ActionInfo(action).Key; }

}  // namespace

std::string PadButtonName(int button)
{
    // The empty first entry lets the button number serve as the index.
    static const char* const kNames[] = {"", "A", "B", "X", "Y", "LB", "RB", "BACK", "START", "LSTICK", "RSTICK"};
    if (button <= 0) return {};
    if (button < static_cast<int>(std::size(kNames))) return kNames[button];
    // Buttons past the table go by number: 11 shows as "#11".
    return "#" + std::to_string(button);
}

std::string BoundKeyCaption(int vk)
{
    return vk == 0 ? Sjis(u8"（なし）") : KeyName(vk);
}

// Builds the window anew from an empty list, then fills in the values. Handlers look controls up
// by name when they run, rather than keeping references, because adding a control may move the
// earlier ones. For the same reason each reference taken here is finished with before the next
// Add.
void TMainForm::BuildOptionsWindow()
{
    TFormWindow& w = OptionsWindow;
    const TWindowTexts& t = WindowTexts();
    w.Name = "Options";
    w.Caption = t.OptionsCaption;
    w.Width = 520;
    w.Height = 440;
    w.Controls.clear();
    ++w.Version;
    // Each call makes a fresh handler that holds only this, so it stays usable after the local
    // changed is gone. The controls share one handler body, which reads the whole window again.
    auto changed = [this] { return [this] { Guarded([this] { OptionsWindowChanged(); }); }; };

    w.Add(TKind::Heading, "Screen", Sjis(u8"画面"));
    TControl& scale = w.Add(TKind::Choice, "WindowScale", Sjis(u8"ウィンドウの大きさ"));
    ShowWindowScaleItems(scale);
    scale.OnChange = changed();
    w.Add(TKind::Check, "FullScreenMissions", Sjis(u8"作戦中は全画面表示にする")).OnChange = changed();
    TControl& fsScale = w.Add(TKind::Choice, "FullScreenScale", Sjis(u8"全画面の拡大"));
    // The order is fixed by the code that reads it: index 1 means FullScreenAspect.
    fsScale.Items = {Sjis(u8"整数倍（くっきり）"), Sjis(u8"画面いっぱい（縦横比を保つ）")};
    fsScale.OnChange = changed();
    w.Add(TKind::Check, "VSync", Sjis(u8"垂直同期（画面のちらつきを防ぐ）")).OnChange = changed();
    w.Add(TKind::Check, "TextOutline", Sjis(u8"画面の文字に縁取りをつける（地上の上でも読みやすく）")).OnChange = changed();

    w.Add(TKind::Heading, "Sound", Sjis(u8"音"));
    TControl& sound = w.Add(TKind::Slider, "SoundVolume", Sjis(u8"効果音の音量"));
    sound.Unit = "%";
    sound.OnChange = changed();
    TControl& music = w.Add(TKind::Slider, "MusicVolume", Sjis(u8"音楽の音量"));
    music.Unit = "%";
    music.OnChange = changed();
    w.Add(TKind::Check, "Music", Sjis(u8"音楽を流す")).OnChange = changed();
    TControl& stop = w.Add(TKind::Button, "StopMusic", Sjis(u8"音楽を今すぐ止める"));
    stop.SameLine = true;
    stop.Column = 260;
    // Stops what is playing without touching Options; the Music check box is the lasting switch.
    stop.OnChange = [this] { Guarded([this] { Backend.Music().Stop(); }); };

    w.Add(TKind::Heading, "Play", Sjis(u8"プレイ"));
    w.Add(TKind::Check, "ConfirmAbort", Sjis(u8"ESCで作戦中止する前に確認する")).OnChange = changed();
    w.Add(TKind::Check, "ShowBestScore", Sjis(u8"作戦成功時に最高スコアを表示する")).OnChange = changed();

    w.Add(TKind::Heading, "Keys", Sjis(u8"キー割り当て"));
    w.Add(TKind::Text, "KeysHelp",
          Sjis(u8"欄をクリックして割り当てるキー（パッドの欄はボタン）を押してください。BackSpaceで解除します。"));
    TControl& head = w.Add(TKind::Text, "KeysHead1", Sjis(u8"操作"));
    head.Column = kActionColumn;
    for (auto [name, caption, column] : {std::tuple{"KeysHead2", u8"キー1", kKey1Column},
                                         std::tuple{"KeysHead3", u8"キー2", kKey2Column},
                                         std::tuple{"KeysHead4", u8"パッド", kPadColumn}}) {
        TControl& c = w.Add(TKind::Text, name, Sjis(caption));
        c.SameLine = true;
        c.Column = column;
    }
    // One row per action, in table order: caption, two key fields, one pad field.
    for (int a = 0; a < acCount; ++a) {
        w.Add(TKind::Text, std::string("ACTION_") + ActionInfo(a).Key, Sjis(ActionInfo(a).Caption));
        for (int s = 0; s < kKeysPerAction; ++s) {
            TControl& key = w.Add(TKind::KeyField, KeyFieldName(a, s), "");
            key.SameLine = true;
            key.Column = s == 0 ? kKey1Column : kKey2Column;
            key.Width = kFieldWidth;
            // a and s are captured by value, as the loop is long over when a key is pressed.
            key.OnKey = [this, a, s](int vk, int pad) { Guarded([&] { BindKey(a, s, vk, pad); }); };
            key.OnChange = [this] { OptionsWindow.Find("BindingMessage")->Caption.clear(); };
        }
        TControl& pad = w.Add(TKind::KeyField, PadFieldName(a), "");
        pad.SameLine = true;
        pad.Column = kPadColumn;
        pad.Width = kFieldWidth;
        pad.OnKey = [this, a](int vk, int button) { Guarded([&] { BindPad(a, vk, button); }); };
        pad.OnChange = [this] { OptionsWindow.Find("BindingMessage")->Caption.clear(); };
    }
    // The key and pad handlers use the result of Find on this name without a check, so the control
    // has to exist even while it has nothing to say.
    TControl& message = w.Add(TKind::Text, "BindingMessage", "");
    message.Error = true;
    w.Add(TKind::Button, "DefaultKeys", Sjis(u8"初期設定に戻す")).OnChange = [this] {
        Guarded([this] {
            // Changes a copy and hands it over whole, so the options outside the bindings stay as
            // they are.
            TGameOptions next = Options;
            next.Bindings = DefaultBindings();
            ChangeOptions(next);
            OptionsWindow.Find("BindingMessage")->Caption.clear();
            // The key fields still show the old names until they are filled again.
            ShowOptionsValues();
        });
    };

    w.Add(TKind::Heading, "LanguageHead", Sjis(u8"言語"));
    TControl& language = w.Add(TKind::Choice, "Language", Sjis(u8"表示の言語"));
    // Keeps the order of Languages(), since the chosen index is looked up there.
    for (const TLanguage& l : Languages()) language.Items.push_back(Sjis(l.Caption));
    language.OnChange = changed();

    w.Add(TKind::Separator, "End", "");
    w.Add(TKind::Button, "CloseOptions", Sjis(u8"閉じる")).OnChange = [this] { OptionsWindow.Close(); };
    // Has to come after the last Add: it dereferences the result of Find for each control it
    // fills.
    ShowOptionsValues();
}

// The controls show the options in force.
void TMainForm::ShowOptionsValues()
{
    TFormWindow& w = OptionsWindow;
    const TGameOptions& o = Options;
    // Shows the scale in use rather than the stored one, which may be 0 for not chosen. Scale 2 is
    // index 1.
    w.Find("WindowScale")->Index = Backend.CurrentWindowScale() - 1;
    w.Find("FullScreenMissions")->Checked = o.FullScreenMissions;
    w.Find("FullScreenScale")->Index = o.FullScreenAspect ? 1 : 0;
    w.Find("VSync")->Checked = o.VSync;
    w.Find("TextOutline")->Checked = o.TextOutline;
    w.Find("SoundVolume")->Value = o.SoundVolume;
    w.Find("MusicVolume")->Value = o.MusicVolume;
    w.Find("Music")->Checked = o.Music;
    w.Find("ConfirmAbort")->Checked = o.ConfirmAbort;
    w.Find("ShowBestScore")->Checked = o.ShowBestScore;
    for (int a = 0; a < acCount; ++a) {
        const TBinding& b = o.Bindings[static_cast<size_t>(a)];
        // The caption is the only thing a field displays of its binding; the binding itself lives
        // in Options.
        for (int s = 0; s < kKeysPerAction; ++s) w.Find(KeyFieldName(a, s))->Caption = BoundKeyCaption(b.Keys[s]);
        w.Find(PadFieldName(a))->Caption = b.Pad == 0 ? Sjis(u8"（なし）") : PadButtonName(b.Pad);
    }
    TControl& language = *w.Find("Language");
    // A language code that is not on the list leaves the index as it was.
    for (size_t i = 0; i < Languages().size(); ++i)
        if (o.Language == Languages()[i].Code) language.Index = static_cast<int>(i);
}

// Reads all the value controls, whichever one changed, into a copy of Options. Starting from the
// copy keeps what these controls do not hold, such as Bindings and BgmUtf8.
void TMainForm::OptionsWindowChanged()
{
    TFormWindow& w = OptionsWindow;
    TGameOptions next = Options;
    // With no size chosen and the back end at 2, index 1 gives 2 here and the test further down
    // turns it back into 0. Otherwise moving a volume slider would fix the window size too.
    next.WindowScale = w.Find("WindowScale")->Index + 1;
    next.FullScreenMissions = w.Find("FullScreenMissions")->Checked;
    next.FullScreenAspect = w.Find("FullScreenScale")->Index == 1;
    next.VSync = w.Find("VSync")->Checked;
    next.TextOutline = w.Find("TextOutline")->Checked;
    next.SoundVolume = w.Find("SoundVolume")->Value;
    next.MusicVolume = w.Find("MusicVolume")->Value;
    next.Music = w.Find("Music")->Checked;
    next.ConfirmAbort = w.Find("ConfirmAbort")->Checked;
    next.ShowBestScore = w.Find("ShowBestScore")->Checked;
    const int language = w.Find("Language")->Index;
    // An index outside the list keeps the current language.
    if (language >= 0 && language < static_cast<int>(Languages().size())) next.Language = Languages()[static_cast<size_t>(language)].Code;
    // The window size stays the back end's own choice until the player picks one.
    if (Options.WindowScale == 0 && next.WindowScale == Backend.CurrentWindowScale()) next.WindowScale = 0;
    // A change that leads to the same options ends here, with nothing to apply.
    if (!(next == Options)) ChangeOptions(next);
}

// Binds, clears or refuses. A refusal returns before ChangeOptions, so the old binding stays in
// force and only the message changes.
void TMainForm::BindKey(int action, int slot, int vk, int pad)
{
    TControl& message = *OptionsWindow.Find("BindingMessage");
    message.Caption.clear();
    if (vk == 0) return;   // a pad button on a key's field: nothing
    TGameOptions next = Options;
    // Refers into the copy, so Options itself is untouched until ChangeOptions.
    int& key = next.Bindings[static_cast<size_t>(action)].Keys[slot];
    // Tested first, so Backspace clears the slot and cannot be bound from this window.
    if (vk == vkBack) {
        key = 0;
    } else if (ReservedKey(vk)) {
        message.Caption = ShownText(Sjis(u8"このキーは割り当てられません：")) + KeyName(vk);
        return;
    } else if (const int other = BoundElsewhere(next.Bindings, action, slot, vk, false); other >= 0) {
        // A key in use is not taken away from its other action; the message names that action, and
        // the player has to free the key there first. Pressing the key this slot already holds
        // passes, since the search leaves the slot out.
        message.Caption = ShownText(Sjis(u8"「")) + KeyName(vk) + ShownText(Sjis(u8"」キーはすでに「")) + ShownText(Sjis(ActionInfo(other).Caption)) +
                          ShownText(Sjis(u8"」に割り当てられています。"));
        return;
    } else {
        key = vk;
    }
    // The order matters: ShowOptionsValues reads Options, so it has to run after the change.
    ChangeOptions(next);
    ShowOptionsValues();
}

// The pad counterpart of BindKey. A nonzero button decides the case alone; vk is looked at only
// when button is 0, that is, when no pad button was pressed.
void TMainForm::BindPad(int action, int vk, int button)
{
    TControl& message = *OptionsWindow.Find("BindingMessage");
    message.Caption.clear();
    TGameOptions next = Options;
    int& pad = next.Bindings[static_cast<size_t>(action)].Pad;
    if (button == 0 && vk == vkBack) {
        pad = 0;
    } else if (button == 0) {
        // A key other than Backspace on a pad field changes nothing and asks for a button instead.
        message.Caption = Sjis(u8"パッドのボタンを押してください。");
        return;
    } else if (const int other = BoundElsewhere(next.Bindings, action, 0, button, true); other >= 0) {
        // As with keys, a button that belongs to another action is refused, not moved.
        message.Caption = ShownText(Sjis(u8"パッドの")) + PadButtonName(button) + ShownText(Sjis(u8"ボタンはすでに「")) +
                          ShownText(Sjis(ActionInfo(other).Caption)) + ShownText(Sjis(u8"」に割り当てられています。"));
        return;
    } else {
        pad = button;
    }
    ChangeOptions(next);
    ShowOptionsValues();
}

// "1280x960（2倍）": made with the number, so in the language in force (again when it changes).
void TMainForm::ShowWindowScaleItems(TControl& scale)
{
    // Emptied first so that a second call replaces the list. Item i - 1 stands for scale i, the
    // offset that ShowOptionsValues and OptionsWindowChanged rely on.
    scale.Items.clear();
    for (int i = 1; i <= 4; ++i)
        scale.Items.push_back(std::to_string(640 * i) + "x" + std::to_string(480 * i) + ShownText(Sjis(u8"（")) + std::to_string(i) +
                              ShownText(Sjis(u8"倍）")));
}

// Builds on each opening, so captions and values match the language and options of that moment.
void TMainForm::OpenOptionsWindow()
{
    BuildOptionsWindow();
    OptionsWindow.Visible = true;
}

// オプション > 設定…, and the ヘルプ menu (F1).
void TMainForm::AddPlayerMenus()
{
    const TWindowTexts& t = WindowTexts();
    // The item "N1" must be in the menu before this runs, as the pointer is used without a check.
    TMenuItem* options = MainMenu1.FindItem("N1");
    options->Add("N1Sep", "-");
    options->Add("OptionSettings", t.MenuSettings).OnClick = [this] { Guarded([this] { OpenOptionsWindow(); }); };
    TMenuItem& help = MainMenu1.Add("HelpMenu", t.MenuHelp);
    TMenuItem& contents = help.Add("HelpContents", t.MenuHelpContents);
    contents.ShortCutText = "F1";
    // ReservedKey lists vkF1, so no action can be bound to the help key.
    contents.ShortCutKey = 0x70;
    contents.OnClick = [this] { Guarded([this] { OpenHelpWindow(); }); };
}
