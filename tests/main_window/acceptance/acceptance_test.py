"""Acceptance runs: the real zelksearch under a private X server, driven by
real key presses and clicks (see zelkdriver.py). Each class is one program
start carrying several cases, run in the order of their names.

Run one class: ZELK_PROGRAM=path/to/zelksearch python3 -m unittest acceptance_test.KeyboardFlow
"""

import os
import re
import shutil
import signal
import tempfile
import time
import unittest

import zelkdriver

PROGRAM = os.environ.get("ZELK_PROGRAM", "")
FINISHED = "搜索完成."
STOPPED = "搜索已停止."
COUNT_RE = re.compile(r"^找到 (\d+) 个对象，用时 \d+ 秒$")


def write(path, data=b"x"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def set_mtime(path, text):
    stamp = time.mktime(time.strptime(text, "%Y-%m-%d %H:%M:%S"))
    os.utime(path, (stamp, stamp), follow_symlinks=False)


def names(state):
    return sorted(os.path.basename(row["path"].rstrip("/")) for row in state["list"]["rows"])


def mnemonic(text):
    match = re.search(r"&([^&])", text or "")
    return match.group(1).upper() if match else None


class WindowCase(unittest.TestCase):
    """One program start for the whole class."""

    ini_text = None

    @classmethod
    def setUpClass(cls):
        if not PROGRAM:
            raise unittest.SkipTest("ZELK_PROGRAM is not set")
        cls.work = tempfile.mkdtemp(prefix="zelk-accept-")
        cls.tree = os.path.join(cls.work, "tree")
        cls.make_tree(cls.tree)
        ini = cls.ini_text.replace("@TREE@", cls.tree) if cls.ini_text else None
        cls.w = zelkdriver.Session(PROGRAM, cls.work, ini_text=ini)

    @classmethod
    def tearDownClass(cls):
        try:
            cls.w.close()
        finally:
            if not os.environ.get("ZELK_ACCEPT_KEEP"):  # keep the program's log for a look
                shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def make_tree(cls, root):
        os.makedirs(root)

    # --- helpers --------------------------------------------------------------
    def search(self, mask="", phrase=None, folder=None, key="Return", field="Edit_Mask"):
        """Fills the fields by typing and starts with a key in field."""
        w = self.w
        w.key("ctrl+n")  # 新建搜索: empty fields, empty status
        w.wait_for(lambda s: s["status"][1] == "" and w.text("Edit_Mask", s) == "", what="a new search")
        w.replace_text("Edit_Paths", folder if folder is not None else self.tree)
        if phrase is not None:
            w.replace_text("Edit_Contains", phrase)
        w.replace_text("Edit_Mask", mask)
        if field != "Edit_Mask":
            w.focus_field(field)
            w.key("End")
        w.key(key)
        return self.wait_finished()

    def wait_finished(self, timeout=60):
        w = self.w
        return w.wait_for(lambda s: w.idle(s) and COUNT_RE.match(s["status"][1]), timeout,
                          "the search to finish")

    def open_options(self):
        """Opens 搜索选项 by a click on its title bar."""
        w = self.w
        panel = w.snapshot()["widgets"]["Panel_Options"]
        if not w.widget("Check_Advance")["visible"]:
            x, y, _, _ = panel["rect"]
            w.click_at(x + 40, y + 10)
            w.wait_for(lambda s: w.widget("Check_Advance", s)["visible"], what="the options to open")

    def view_style(self, key, style):
        """Picks a view style from the 查看 menu by its accelerator key."""
        w = self.w
        view = [m for m in w.snapshot()["menuBar"] if m["text"] == "查看(&V)"][0]
        x, y, width, height = view["rect"]
        w.click_at(x + width // 2, y + height // 2)
        w.wait_for(lambda s: "popup" in s, what="the 查看 menu")
        w.key(key)
        return w.wait_for(lambda s: s["list"]["viewStyle"] == style, what="view style %d" % style)

    def set_check(self, name, checked):
        w = self.w
        if w.snapshot()["widgets"][name]["checked"] != checked:
            w.dismiss_popup()
            w.click(name, dx=8)
            w.wait_for(lambda s: w.widget(name, s)["checked"] == checked, what=name)


class KeyboardFlow(WindowCase):
    """Return, Enter and Alt+B start a search; the fields keep what was typed."""

    ini_text = ("[Masks]\nMasks1=a.txt\nMasks2=*.md\nMasks3=*.txt\n[Contains]\nContains1=hello\n"
                "[Paths]\nPaths1=@TREE@/sub1\nPaths2=@TREE@/Case\n")

    @classmethod
    def make_tree(cls, root):
        write(os.path.join(root, "alpha.txt"), b"Hello world")
        write(os.path.join(root, "beta.txt"), b"hello world")
        write(os.path.join(root, "a"), b"")
        write(os.path.join(root, "a.txt"), b"")
        write(os.path.join(root, "sub1", "alpha-sub.txt"), b"")
        write(os.path.join(root, "case", "gamma.txt"), b"")
        write(os.path.join(root, "Case", "delta.txt"), b"")

    def test_00_the_folder_field_starts_with_the_latest_folder(self):
        state = self.w.snapshot()
        self.assertEqual(self.w.text("Edit_Paths", state), self.tree + "/sub1")

    def test_01_default_window_shows_the_location_column(self):
        state = self.w.snapshot()
        location = [c for c in state["list"]["columns"] if c["title"] == "位置"][0]
        self.assertTrue(location["shown"], state["list"]["columns"])

    def test_02_return_in_the_name_field_starts_the_search(self):
        state = self.search(mask="alpha")
        self.assertEqual(state["status"][0], FINISHED)
        self.assertEqual(names(state), ["alpha-sub.txt", "alpha.txt"])
        # The panel stays open and the field keeps the focus.
        self.assertTrue(self.w.widget("Edit_Mask", state)["visible"])
        self.assertEqual(state["focus"]["name"], "Edit_Mask")

    def test_03_enter_in_the_phrase_and_folder_fields_starts_the_search(self):
        state = self.search(mask="alpha", phrase="world", key="KP_Enter", field="Edit_Contains")
        self.assertEqual(names(state), ["alpha.txt"])
        self.assertEqual(state["focus"]["name"], "Edit_Contains")
        state = self.search(mask="beta", key="Return", field="Edit_Paths")
        self.assertEqual(names(state), ["beta.txt"])
        self.assertEqual(state["focus"]["name"], "Edit_Paths")

    def test_04_alt_b_starts_the_search(self):
        w = self.w
        w.key("ctrl+n")
        w.replace_text("Edit_Paths", self.tree)
        w.replace_text("Edit_Mask", "beta")
        w.key("alt+b")
        state = self.wait_finished()
        self.assertEqual(names(state), ["beta.txt"])

    def test_05_history_never_rewrites_typed_text(self):
        w = self.w
        w.key("ctrl+n")
        # A remembered "hello" does not replace a typed "Hello" on leaving.
        w.replace_text("Edit_Contains", "Hello")
        w.key("Tab")
        state = w.wait_for(lambda s: s["focus"]["name"] != "Edit_Contains", what="focus to move on")
        self.assertEqual(w.text("Edit_Contains", state), "Hello")
        # No inline completion: "a" stays "a" with "a.txt" remembered.
        w.replace_text("Edit_Mask", "a")
        w.key("Escape", "Tab")
        state = w.snapshot()
        self.assertEqual(w.text("Edit_Mask", state), "a")
        # "tree" with "tree/sub1" remembered searches "tree", and "case"
        # with "Case" remembered searches "case".
        state = self.search(mask="a", folder=self.tree, field="Edit_Paths")
        self.assertEqual(w.text("Edit_Paths", state), self.tree)
        self.assertIn("a.txt", names(state))
        self.assertIn("alpha.txt", names(state))
        state = self.search(mask="", folder=self.tree + "/case", field="Edit_Paths")
        self.assertEqual(names(state), ["gamma.txt"])

    def test_06_case_sensitive_phrase_search_with_other_case_in_history(self):
        w = self.w
        self.open_options()
        self.set_check("Check_Advance", True)
        self.addCleanup(self.set_check, "Check_Advance", False)
        self.set_check("Check_CaseSensitive", True)
        w.key("ctrl+n")
        w.replace_text("Edit_Paths", self.tree)
        w.replace_text("Edit_Contains", "Hello")
        w.dismiss_popup()
        w.click("Btn_StartSearch")
        state = self.wait_finished()
        self.assertEqual(names(state), ["alpha.txt"])
        self.assertEqual(w.text("Edit_Contains", state), "Hello")
        # The focus stays in the field the user came from.
        self.assertEqual(state["focus"]["name"], "Edit_Contains")

    def test_07_history_is_offered_as_a_list(self):
        w = self.w
        w.key("ctrl+n")
        w.focus_field("Edit_Paths")
        w.type(self.tree + "/C")
        state = w.wait_for(lambda s: "popup" in s, what="the completion list")
        self.assertIn(self.tree + "/Case", state["popup"].get("rows", []))
        w.key("Escape")
        state = w.snapshot()
        self.assertEqual(w.text("Edit_Paths", state), self.tree + "/C")

    def test_07b_return_with_the_history_list_open_searches_the_typed_text(self):
        w = self.w
        w.key("ctrl+n")
        w.replace_text("Edit_Paths", self.tree)
        w.focus_field("Edit_Mask")
        w.type("a.t")
        w.wait_for(lambda s: "popup" in s, what="the completion list")
        w.key("Return")
        state = self.wait_finished()
        self.assertEqual(w.text("Edit_Mask", state), "a.t")
        self.assertIn("a.txt", names(state))
        self.assertNotIn("a", names(state))

    def test_07c_an_accelerator_closes_the_completion_list(self):
        w = self.w
        w.key("ctrl+n")
        w.focus_field("Edit_Mask")
        w.key("BackSpace")
        w.type("*")
        state = w.wait_for(lambda s: "popup" in s, what="the completion list")
        self.assertIn("*.txt", state["popup"]["rows"])
        w.key("alt+r")
        state = w.wait_for(lambda s: s["focus"]["name"] == "Edit_Paths", what="focus in 搜索范围")
        self.assertNotIn("popup", state)
        # What is typed now goes where the focus is.
        w.key("ctrl+a")
        w.type("typed-here")
        state = w.wait_for(lambda s: w.text("Edit_Paths", s) == "typed-here", what="the folder field to read it")
        self.assertEqual(w.text("Edit_Mask", state), "*")

    def test_07d_an_empty_folder_field_is_refused(self):
        w = self.w
        w.key("ctrl+n")
        # 新建搜索 fills in the latest folder of the history.
        state = w.wait_for(lambda s: w.text("Edit_Mask", s) == "", what="a new search")
        self.assertEqual(w.text("Edit_Paths", state), w.widget("Edit_Paths", state)["items"][0])
        w.replace_text("Edit_Paths", "")
        w.focus_field("Edit_Mask")
        w.key("Return")
        state = w.wait_for(lambda s: "搜索范围为空" in s["status"][0], what="the refusal")
        self.assertTrue(w.idle(state))
        self.assertEqual(state["status"][1], "")
        self.assertEqual(state["list"]["count"], 0)
        self.assertIn("border", w.widget("Edit_Paths", state)["style"])
        self.assertEqual(state["focus"]["name"], "Edit_Paths")

    def test_07e_history_keeps_letter_case_and_puts_the_latest_first(self):
        w = self.w
        self.search(mask="beta", folder=self.tree + "/Case")
        self.search(mask="alpha", folder=self.tree + "/case")
        state = self.search(mask="beta", folder=self.tree + "/Case")
        items = w.widget("Edit_Mask", state)["items"]
        self.assertEqual(items[:2], ["beta", "alpha"])
        self.assertEqual(items.count("beta"), 1)
        self.assertEqual(w.widget("Edit_Paths", state)["items"][:2], [self.tree + "/Case", self.tree + "/case"])
        lines = w.ini().splitlines()
        for line in ("Masks1=beta", "Masks2=alpha", "Paths1=%s/Case" % self.tree, "Paths2=%s/case" % self.tree):
            self.assertIn(line, lines)

    def test_08_accelerators_are_unique(self):
        state = self.w.snapshot()
        seen = {}
        for name, widget in state["widgets"].items():
            letter = mnemonic(widget.get("text"))
            if letter and widget["class"] in ("QLabel", "QPushButton", "QCheckBox", "TTriStateCheckBox"):
                seen.setdefault(letter, []).append(name)
        for menu in state["menuBar"]:
            seen.setdefault(mnemonic(menu["text"]), []).append(menu["text"])
        clashes = {k: v for k, v in seen.items() if len(v) > 1}
        self.assertEqual(clashes, {})
        self.assertIn("B", seen)
        self.assertEqual(seen["B"], ["Btn_StartSearch"])

    def test_09_tab_never_stops_on_an_invisible_control(self):
        w = self.w
        w.focus_field("Edit_Mask")
        visited = []
        for _ in range(24):
            w.key("Tab")
            state = w.snapshot()
            visited.append(state["focus"]["name"])
            self.assertTrue(state["focus"]["visible"], visited)
        self.assertIn("Btn_StartSearch", visited)


class SearchResults(WindowCase):
    """What a search lists and what the status bar says about it."""

    @classmethod
    def make_tree(cls, root):
        write(os.path.join(root, "xhiddenx"), b"")
        write(os.path.join(root, "abc.txt"), b"")
        write(os.path.join(root, "big.bin"), b"b" * 3000)
        with open(os.path.join(root.encode(), b"bad\xff-name.txt"), "wb") as f:
            f.write(b"")
        os.makedirs(os.path.join(root, "bigdir"))
        write(os.path.join(root, "days", "d22-early.log"))
        write(os.path.join(root, "days", "d22-late.log"))
        write(os.path.join(root, "days", "d21.log"))
        write(os.path.join(root, "days", "d23.log"))
        set_mtime(os.path.join(root, "days", "d22-early.log"), "2010-01-22 00:00:30")
        set_mtime(os.path.join(root, "days", "d22-late.log"), "2010-01-22 23:59:30")
        set_mtime(os.path.join(root, "days", "d21.log"), "2010-01-21 23:59:00")
        set_mtime(os.path.join(root, "days", "d23.log"), "2010-01-23 00:01:00")
        # Sizes and times that differ by one: 2, 3, 3, 2 bytes, one second apart.
        for name, size, second in (("s2a", 2, 13), ("s3b", 3, 10), ("s3c", 3, 12), ("s2d", 2, 11)):
            path = os.path.join(root, "adjacent", name)
            write(path, b"z" * size)
            set_mtime(path, "2011-03-04 05:06:%02d" % second)
        for number in range(300):
            write(os.path.join(root, "many", "f%03d.txt" % number), b"")

    def test_01_a_search_that_finds_nothing(self):
        state = self.search(mask="no-such-name")
        self.assertEqual(state["status"][0], FINISHED)
        self.assertEqual(COUNT_RE.match(state["status"][1]).group(1), "0")
        self.assertEqual(state["list"]["count"], 0)

    def test_02_each_name_pattern_is_wrapped_in_stars(self):
        state = self.search(mask="hidden;c.t")
        self.assertEqual(names(state), ["abc.txt", "xhiddenx"])

    def test_03_a_missing_folder_is_named_in_the_status(self):
        missing = os.path.join(self.tree, "nope")
        state = self.search(mask="abc", folder=missing + ";" + self.tree)
        self.assertEqual(names(state), ["abc.txt"])
        self.assertTrue(state["status"][0].startswith("找不到文件夹: "), state["status"])
        self.assertIn(missing, state["status"][0])

    def test_04_folders_have_no_size_for_the_size_test(self):
        w = self.w
        self.open_options()
        self.set_check("Check_FileSize", True)
        self.addCleanup(self.set_check, "Check_FileSize", False)
        w.replace_text("Edit_FileSize", "1")
        state = self.search(mask="big")
        self.assertEqual(names(state), ["big.bin"])

    def type_date(self, name, text):
        """Clicks into the middle of a date field's year and types a date."""
        w = self.w
        x, y, width, height = w.snapshot()["widgets"][name]["rect"]
        w.click_at(x + 14, y + height // 2)
        w.type(text)
        w.wait_for(lambda s: w.text(name, s) == text.replace("/", "-"), what="%s to read %s" % (name, text))

    def test_05_a_date_range_covers_whole_days(self):
        w = self.w
        self.open_options()
        self.set_check("Check_Time", True)
        self.addCleanup(self.set_check, "Check_Time", False)
        # The pickers start on today; dates are typed as they read.
        today = time.strftime("%Y-%m-%d")
        state = w.snapshot()
        self.assertEqual(w.text("DateTime_Begin", state), today)
        self.assertEqual(w.text("DateTime_End", state), today)
        self.type_date("DateTime_Begin", "2010-01-22")
        self.type_date("DateTime_End", "2010/01/22")
        self.addCleanup(self.type_date, "DateTime_End", today)
        self.addCleanup(self.type_date, "DateTime_Begin", today)
        state = self.search(mask="", folder=os.path.join(self.tree, "days"))
        self.assertEqual(names(state), ["d22-early.log", "d22-late.log"])

    def test_06_a_reversed_date_range_is_refused(self):
        w = self.w
        self.open_options()
        self.set_check("Check_Time", True)
        self.addCleanup(self.set_check, "Check_Time", False)
        today = time.strftime("%Y-%m-%d")
        self.type_date("DateTime_End", "2010-01-22")
        self.addCleanup(self.type_date, "DateTime_End", today)
        self.type_date("DateTime_Begin", "2010-01-23")
        self.addCleanup(self.type_date, "DateTime_Begin", today)
        w.focus_field("Edit_Mask")
        w.key("Return")
        time.sleep(0.5)
        state = w.snapshot()
        self.assertTrue(w.idle(state))
        self.assertIn("时间范围无效", state["status"][0])
        self.assertIn("border", w.widget("DateTime_Begin", state)["style"])

    def test_07_a_new_search_clears_the_sort_arrow(self):
        w = self.w
        state = self.search(mask="")
        column = state["list"]["columns"][0]
        x, y, width, height = column["rect"]
        w.click_at(x + width // 2, y + height // 2)
        state = w.wait_for(lambda s: s["list"]["sortColumn"] == 0, what="the list to sort")
        self.assertEqual(state["list"]["sortIndicatorSection"], 0)
        state = self.search(mask="abc")
        self.assertEqual(state["list"]["sortColumn"], -1)
        self.assertEqual(state["list"]["sortIndicatorSection"], -1)

    def test_08_right_click_on_an_item_gives_the_item_menu(self):
        w = self.w
        state = self.search(mask="abc")
        x, y, width, height = state["list"]["rows"][0]["rect"]
        w.click_at(x + 20, y + height // 2, button=3)
        state = w.wait_for(lambda s: "popup" in s, what="a context menu")
        texts = [item["text"] for item in state["popup"]["items"]]
        for caption in ("打开(&O)", "打开方式(&H)", "复制路径(&C)", "移到回收站(&D)", "属性(&R)"):
            self.assertIn(caption, texts)
        letters = [mnemonic(text) for text in texts]
        self.assertEqual(len(letters), len(set(letters)), texts)  # each item its own key
        w.key("Escape")
        w.wait_for(lambda s: "popup" not in s, what="the menu to close")

    def test_09_the_view_menu_is_in_the_menu_bar(self):
        w = self.w
        state = w.snapshot()
        view = [m for m in state["menuBar"] if m["text"] == "查看(&V)"][0]
        x, y, width, height = view["rect"]
        w.click_at(x + width // 2, y + height // 2)
        state = w.wait_for(lambda s: "popup" in s, what="the 查看 menu")
        texts = [item["text"] for item in state["popup"]["items"]]
        for caption in ("缩略图(&H)", "小图标(&I)", "详细(&D)", "排列图标(&A)", "刷新(&R)"):
            self.assertIn(caption, texts)
        letters = [mnemonic(text) for text in texts]
        self.assertEqual(len(letters), len(set(letters)), texts)  # each item its own key
        w.key("Escape")
        w.wait_for(lambda s: "popup" not in s, what="the menu to close")

    def test_10_browse_appends_the_chosen_folder(self):
        w = self.w
        w.key("ctrl+n")
        w.replace_text("Edit_Paths", "/tmp")
        w.key("alt+d")
        w.wait_for(lambda s: "modal" in s, what="the folder picker")
        target = os.path.join(self.tree, "days")
        w.key("ctrl+a")
        w.type(target)
        w.key("Return")
        state = w.wait_for(lambda s: "modal" not in s, what="the picker to close")
        self.assertEqual(w.text("Edit_Paths", state), "/tmp;" + target)
        w.refocus()


    def test_11_ctrl_s_saves_the_results_as_csv(self):
        w = self.w
        self.search(mask="abc")
        target = os.path.join(self.work, "results.csv")
        w.key("ctrl+s")
        state = w.wait_for(lambda s: "modal" in s, what="the save dialog")
        self.assertEqual(state["modal"]["title"], "保存搜索")
        w.key("ctrl+a")
        w.type(target)
        w.key("Return")
        state = w.wait_for(lambda s: "modal" not in s and s["status"][0].startswith("已保存到"),
                           what="the save to finish")
        w.refocus()
        with open(target, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), data[:20])
        self.assertIn(b"abc.txt", data)


    def test_12_small_icons_show_readable_names(self):
        w = self.w
        self.search(mask="abc")
        self.addCleanup(w.key, "ctrl+n")
        view = [m for m in w.snapshot()["menuBar"] if m["text"] == "查看(&V)"][0]
        x, y, width, height = view["rect"]
        w.click_at(x + width // 2, y + height // 2)
        w.wait_for(lambda s: "popup" in s, what="the 查看 menu")
        w.key("i")  # 小图标(&I)
        state = w.wait_for(lambda s: s["list"]["viewStyle"] == 1, what="small icons")
        # A cell wide enough for about twenty characters, not four.
        self.assertGreaterEqual(state["list"]["gridSize"][0], 150)
        self.assertGreaterEqual(state["list"]["rows"][0]["rect"][2], 150)
        w.click_at(x + width // 2, y + height // 2)
        w.wait_for(lambda s: "popup" in s, what="the 查看 menu")
        w.key("d")  # 详细(&D)
        w.wait_for(lambda s: s["list"]["viewStyle"] == 3, what="details")

    def test_13_copy_path_of_a_name_that_is_not_text(self):
        w = self.w
        state = self.search(mask="bad")
        self.assertEqual(state["list"]["count"], 1)
        x, y, width, height = state["list"]["rows"][0]["rect"]
        w.click_at(x + 20, y + height // 2, button=3)
        w.wait_for(lambda s: "popup" in s, what="the item menu")
        w.key("c")  # 复制路径(&C)
        w.wait_for(lambda s: "popup" not in s, what="the menu to close")
        copied = w.clipboard()
        # Shell-ready: the undecodable byte as \xff inside $'...'.
        self.assertTrue(copied.startswith(b"$'"), copied)
        self.assertIn(b"bad\\xff-name.txt", copied)
        self.assertNotIn(b"?", copied)


    def test_14_sizes_and_times_one_apart_sort_apart(self):
        w = self.w
        state = self.search(mask="", folder=os.path.join(self.tree, "adjacent"))
        columns = state["list"]["columns"]

        def sort_by(title):
            column = [c for c in columns if c["title"] == title][0]
            x, y, width, height = column["rect"]
            w.click_at(x + width // 2, y + height // 2)
            index = columns.index(column)
            state = w.wait_for(lambda s: s["list"]["sortColumn"] == index, what="the list to sort by " + title)
            return [os.path.basename(row["path"]) for row in state["list"]["rows"]]

        by_size = sort_by("大小")
        self.assertEqual(sorted(by_size[:2]), ["s2a", "s2d"])
        self.assertEqual(sorted(by_size[2:]), ["s3b", "s3c"])
        self.assertEqual(sort_by("修改日期"), ["s3b", "s2d", "s3c", "s2a"])

    def test_15_overlapping_folders_list_each_file_once(self):
        days = os.path.join(self.tree, "days")
        state = self.search(mask="log", folder=self.tree + ";" + days)
        self.assertEqual(names(state), ["d21.log", "d22-early.log", "d22-late.log", "d23.log"])
        self.assertEqual(COUNT_RE.match(state["status"][1]).group(1), "4")

    def test_16_keys_move_through_the_list_and_keep_the_item_in_sight(self):
        w = self.w
        self.addCleanup(self.view_style, "d", 3)

        def in_sight(state):
            row = state["list"]["currentRow"]
            x, y, width, height = state["list"]["rows"][row]["rect"]
            vx, vy, vwidth, vheight = state["list"]["viewport"]
            return vy <= y and y + height <= vy + vheight

        def press(key, row):
            w.key(key)
            state = w.wait_for(lambda s: s["list"]["currentRow"] == row, what="row %d after %s" % (row, key))
            self.assertTrue(in_sight(state), (key, state["list"]["rows"][row]["rect"], state["list"]["viewport"]))
            return state

        state = self.search(mask="f", folder=os.path.join(self.tree, "many"))
        self.assertEqual(state["list"]["count"], 300)
        x, y, width, height = state["list"]["rows"][0]["rect"]
        w.click_at(x + 20, y + height // 2)
        w.wait_for(lambda s: s["list"]["currentRow"] == 0, what="the first row")
        press("End", 299)
        press("Home", 0)
        press("ctrl+End", 299)
        press("ctrl+Home", 0)
        for key, style in (("h", 4), ("n", 0)):  # 缩略图, 大图标
            self.view_style(key, style)
            w.wait_for(lambda s: s["focus"]["name"] == "List_FilesIcons", what="the focus in the icons")
            press("End", 299)
            press("Home", 0)
            row = 0
            for key in ("Down", "Next", "Next", "Down"):
                w.key(key)
                state = w.wait_for(lambda s: s["list"]["currentRow"] > row, what="the item to move on " + key)
                row = state["list"]["currentRow"]
                self.assertTrue(in_sight(state), (key, row, state["list"]["rows"][row]["rect"]))


class LongSearch(WindowCase):
    """Stop, Esc and 新建搜索 while a search runs over a large tree."""

    BIG = "/usr"

    def start_long_search(self, phrase):
        w = self.w
        w.key("ctrl+n")
        w.replace_text("Edit_Paths", self.BIG)
        if phrase:
            w.replace_text("Edit_Contains", phrase)
        w.replace_text("Edit_Mask", "")
        w.key("Return")
        # While it runs, status panel 0 names the folder being searched.
        return w.wait_for(lambda s: s["widgets"]["Btn_StopSearch"]["enabled"]
                          and s["status"][0].startswith("正在搜索" + self.BIG), what="the search to run")

    def assert_stopped(self):
        state = self.w.wait_for(lambda s: self.w.idle(s), 10, "the search to stop")
        self.assertEqual(state["status"][0], STOPPED)
        self.assertTrue(COUNT_RE.match(state["status"][1]), state["status"])
        return state

    def test_01_stop_button(self):
        self.start_long_search("zq-not-in-any-file-zq")
        self.w.click("Btn_StopSearch")
        self.assert_stopped()

    def test_02_escape_stops(self):
        self.start_long_search("zq-not-in-any-file-zq")
        self.w.key("Escape")
        self.assert_stopped()

    def test_03_new_search_during_a_search_starts_empty(self):
        w = self.w
        self.start_long_search(None)
        w.wait_for(lambda s: s["list"]["count"] > 0, what="first matches")
        w.key("ctrl+n")
        state = w.wait_for(lambda s: w.idle(s), 10, "the search to end")
        time.sleep(2.5)  # past the next one-second flush
        state = w.snapshot()
        self.assertEqual(state["list"]["count"], 0)
        self.assertEqual(state["status"][1], "")
        # The folder field offers the latest folder again.
        self.assertEqual(w.text("Edit_Paths", state), self.BIG)


class Persistence(unittest.TestCase):
    """History and window survive a restart; SIGTERM keeps the settings."""

    def test_history_and_window_across_restart(self):
        if not PROGRAM:
            self.skipTest("ZELK_PROGRAM is not set")
        work = tempfile.mkdtemp(prefix="zelk-accept-")
        self.addCleanup(shutil.rmtree, work, True)
        tree = os.path.join(work, "tree")
        write(os.path.join(tree, "Report.txt"), b"Quarterly figures")
        with zelkdriver.Session(PROGRAM, work) as w:
            # No history yet: the folder field starts with the home folder.
            self.assertEqual(w.text("Edit_Paths", w.snapshot()), w.env["HOME"])
            w.replace_text("Edit_Paths", tree)
            w.replace_text("Edit_Contains", "Quarterly")
            w.replace_text("Edit_Mask", "Report")
            w.key("Return")
            w.wait_for(lambda s: w.idle(s) and s["list"]["count"] == 1, what="the search")
            self.assertEqual(w.close(signal.SIGTERM), 0)
            ini = w.ini()
        self.assertIn("Masks1=Report", ini)
        self.assertIn("Contains1=Quarterly", ini)
        self.assertIn("Paths1=" + tree, ini)
        self.assertIn("[Window]", ini)
        with zelkdriver.Session(PROGRAM, work) as w:
            state = w.snapshot()
            self.assertEqual(w.widget("Edit_Mask", state)["items"], ["Report"])
            self.assertEqual(w.widget("Edit_Contains", state)["items"], ["Quarterly"])
            self.assertEqual(w.text("Edit_Mask", state), "")

    def test_layout_and_options_across_restart(self):
        """The left column's width, the list's columns, widths and sort and
        the option boxes, all changed by mouse and keyboard, come back."""
        if not PROGRAM:
            self.skipTest("ZELK_PROGRAM is not set")
        work = tempfile.mkdtemp(prefix="zelk-accept-")
        self.addCleanup(shutil.rmtree, work, True)
        with zelkdriver.Session(PROGRAM, work) as w:
            state = w.snapshot()
            # The splitter handle lies right of the left column: drag it 90 px.
            x, y, width, height = w.widget("Panel_Left", state)["rect"]
            handle_x, handle_y = x + width + 1, y + height // 2
            w.xdo("mousemove", "--sync", str(handle_x), str(handle_y))
            w.xdo("mousedown", "1")
            w.xdo("mousemove", "--sync", str(handle_x + 90), str(handle_y))
            w.xdo("mouseup", "1")
            state = w.wait_for(lambda s: w.widget("Panel_Left", s)["rect"][2] >= width + 80, what="a wider column")
            left_width = w.widget("Panel_Left", state)["rect"][2]
            # 名称 one 70 px wider by its right edge; 大小 sorted descending by two clicks.
            columns = state["list"]["columns"]
            cx, cy, cw, ch = columns[0]["rect"]
            w.xdo("mousemove", "--sync", str(cx + cw - 1), str(cy + ch // 2))
            w.xdo("mousedown", "1")
            w.xdo("mousemove", "--sync", str(cx + cw + 69), str(cy + ch // 2))
            w.xdo("mouseup", "1")
            state = w.wait_for(lambda s: s["list"]["columns"][0]["rect"][2] >= cw + 60, what="a wider name column")
            name_width = state["list"]["columns"][0]["rect"][2]
            sx, sy, sw, sh = state["list"]["columns"][1]["rect"]
            w.click_at(sx + sw // 2, sy + sh // 2)
            w.wait_for(lambda s: s["list"]["sortColumn"] == 1, what="the list to sort by size")
            w.click_at(sx + sw // 2, sy + sh // 2)
            w.wait_for(lambda s: s["list"]["sortDescending"], what="a descending sort")
            # 类型 off through the header's column menu (大小, 类型, ...).
            w.click_at(sx + sw // 2, sy + sh // 2, button=3)
            w.wait_for(lambda s: "popup" in s, what="the column menu")
            w.key("Down", "Down", "Return")
            w.wait_for(lambda s: not s["list"]["columns"][2]["visible"], what="the type column to hide")
            # 时间 and 高级 ticked, and 区分大小写 inside it.
            w.key("Escape")
            self.open_options_of(w)
            for name in ("Check_Time", "Check_Advance", "Check_CaseSensitive"):
                w.click(name, dx=8)
                w.wait_for(lambda s, n=name: w.widget(n, s)["checked"], what=name)
            self.assertEqual(w.close(signal.SIGTERM), 0)
            ini = w.ini()
        self.assertIn("[Layout]", ini)
        self.assertIn("[Options]", ini)

        with zelkdriver.Session(PROGRAM, work) as w:
            state = w.snapshot()
            self.assertEqual(w.widget("Panel_Left", state)["rect"][2], left_width)
            columns = state["list"]["columns"]
            self.assertEqual(columns[0]["rect"][2], name_width)
            self.assertFalse(columns[2]["visible"])
            self.assertTrue(columns[1]["visible"] and columns[3]["visible"] and columns[8]["visible"])
            self.assertEqual(state["list"]["sortColumn"], 1)
            self.assertEqual(state["list"]["sortIndicatorSection"], 1)
            self.assertTrue(state["list"]["sortDescending"])
            for name in ("Check_Time", "Check_Advance", "Check_CaseSensitive"):
                self.assertTrue(w.widget(name, state)["checked"], name)
            for name in ("Check_FileSize", "Check_Properties", "Check_WholeWord"):
                self.assertFalse(w.widget(name, state)["checked"], name)
            self.assertTrue(w.widget("DateTime_Begin", state)["enabled"])  # the group unfolded
            self.assertFalse(w.widget("Edit_FileSize", state)["enabled"])

    @staticmethod
    def open_options_of(w):
        panel = w.snapshot()["widgets"]["Panel_Options"]
        x, y, _, _ = panel["rect"]
        w.click_at(x + 40, y + 10)
        w.wait_for(lambda s: w.widget("Check_Advance", s)["visible"], what="the options to open")


if __name__ == "__main__":
    unittest.main()


class PreviewPane(WindowCase):
    """F3 shows the preview pane: the current result's matching lines."""

    @classmethod
    def make_tree(cls, root):
        # "第一行\n第二行 搜索 和 搜索!\n" in GB18030, beside a UTF-8 file.
        write(os.path.join(root, "gb.txt"), "第一行\n第二行 搜索 和 搜索!\n".encode("gb18030"))
        write(os.path.join(root, "utf8.txt"), "无关\n无关\n第三行有搜索\n".encode("utf-8"))
        write(os.path.join(root, "other.txt"), b"nothing here\n")

    def test_01_the_pane_shows_the_matching_lines_of_the_clicked_row(self):
        w = self.w
        state = self.search(mask="", phrase="搜索")
        self.assertEqual(names(state), ["gb.txt", "utf8.txt"])
        w.key("F3")
        state = w.wait_for(lambda s: w.widget("Preview_Pane", s)["visible"], what="the preview pane")
        for wanted, line in (("gb.txt", "2: 第二行 搜索 和 搜索!"), ("utf8.txt", "3: 第三行有搜索")):
            row = [r for r in state["list"]["rows"] if r["path"].endswith(wanted)][0]
            x, y, _, height = row["rect"]
            w.click_at(x + 20, y + height // 2)
            state = w.wait_for(lambda s: line in s.get("preview", ""), what="the line of " + wanted)
            self.assertNotIn("第一行", state["preview"])

    def test_02_an_opened_search_highlights_its_own_phrase(self):
        w = self.w
        state = self.search(mask="", phrase="无关")
        self.assertEqual(names(state), ["utf8.txt"])
        saved = os.path.join(self.work, "third.zelksearch")
        with open(saved, "w", encoding="utf-8") as f:
            f.write("[ZelkSearch]\nFormat=1\n[Search]\nMask=\nContains=第三行\nPaths=%s\nSubfolders=1\n"
                    "Accurate=0\nSizeOn=0\nSizeType=0\nSizeKB=0\nTimeOn=0\nTimeType=0\n"
                    "TimeBegin=2010-01-22T21:00:44.000\nTimeEnd=2010-01-22T21:00:44.000\nAttributesOn=0\n"
                    "Archive=grayed\nHidden=grayed\nSystem=grayed\nTemporary=grayed\nAdvanceOn=0\n"
                    "CaseSensitive=0\nWholeWord=0\n[Results]\nCount=1\n%s/utf8.txt\n" % (self.tree, self.tree))
        w.key("ctrl+o")
        w.wait_for(lambda s: "modal" in s, what="the open dialog")
        w.key("ctrl+a")
        w.type(saved)
        w.key("Return")
        state = w.wait_for(lambda s: "modal" not in s and s["status"][0].startswith("已打开搜索"),
                           what="the search to open")
        w.refocus()
        self.assertEqual(w.text("Edit_Contains", state), "第三行")
        x, y, _, height = state["list"]["rows"][0]["rect"]
        w.click_at(x + 20, y + height // 2)
        state = w.wait_for(lambda s: "3: 第三行有搜索" in s.get("preview", ""), what="the opened search's line")
        self.assertNotIn("无关", state["preview"])
