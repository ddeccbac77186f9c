"""Acceptance runs of the name index in the window: the real zelksearch under a
private X server, driven by real key presses and clicks (see zelkdriver.py).

Run one class: ZELK_PROGRAM=path/to/zelksearch python3 -m unittest acceptance_index.IndexFlow
"""

import os
import time
import unittest

from acceptance_test import FINISHED, WindowCase, names, write

FROM_INDEX = "结果来自索引"
UPDATED = "索引已更新"


class IndexCase(WindowCase):
    """Steps shared by the runs of the 索引 group in 系统设置."""

    def open_settings(self):
        """Opens 系统设置 by a click on its title bar, so that the 索引 group shows."""
        w = self.w
        if not w.widget("Check_UseIndex", w.snapshot())["visible"]:
            x, y, _, _ = w.widget("Panel_Settings")["rect"]
            w.click_at(x + 40, y + 10)
            w.wait_for(lambda s: w.widget("Btn_UpdateIndex", s)["visible"], what="系统设置 to open")

    def update_index(self, folders):
        """Types the indexed folders and presses 立即更新; waits for the build."""
        w = self.w
        self.open_settings()
        w.replace_text("Edit_IndexFolders", folders)
        w.click("Btn_UpdateIndex")
        return w.wait_for(lambda s: s["status"][0].startswith(UPDATED) and w.widget("Btn_UpdateIndex", s)["enabled"],
                          60, "the index to be built")

    def search_names(self, mask, folder=None):
        state = self.search(mask, folder=folder)
        return state, names(state)


class IndexFlow(IndexCase):
    """First start without an index, a build with 立即更新, searches from it."""

    @classmethod
    def make_tree(cls, root):
        write(os.path.join(root, "alpha.txt"))
        write(os.path.join(root, "sub", "beta.txt"))
        write(os.path.join(root, "sub", "deep", "gamma.log"))
        write(os.path.join(root, "中文名.txt"))

    def test_00_first_start_offers_an_index_without_taking_the_focus(self):
        w = self.w
        state = w.snapshot()
        self.assertTrue(w.widget("Panel_IndexOffer", state)["visible"])
        self.assertEqual(state["focus"]["name"], "Edit_Mask")
        self.assertNotIn("modal", state)
        self.assertFalse(w.widget("Check_UseIndex", state)["checked"])  # no index yet
        w.click("Btn_IndexOfferDecline")
        w.wait_for(lambda s: "Panel_IndexOffer" not in s["widgets"] or not w.widget("Panel_IndexOffer", s)["visible"],
                   what="the offer to go")
        self.assertIn("Offered=1", w.ini())

    def test_01_update_builds_the_index_and_turns_it_on(self):
        w = self.w
        state = self.update_index(self.tree)
        self.assertTrue(w.widget("Check_UseIndex", state)["checked"])
        self.assertTrue(os.path.exists(os.path.join(w.env["XDG_CACHE_HOME"], "zelk", "names.zelkidx")))

    def test_02_a_search_in_the_indexed_folder_answers_from_the_index(self):
        state, found = self.search_names("txt")
        self.assertEqual(found, ["alpha.txt", "beta.txt", "中文名.txt"])
        self.assertTrue(state["status"][0].startswith(FINISHED), state["status"])
        self.assertIn(FROM_INDEX + ", 索引于 0 分钟前更新.", state["status"][0])

    def test_03_a_file_made_while_the_window_runs_is_found_within_seconds(self):
        write(os.path.join(self.tree, "sub", "deep", "fresh.txt"))
        deadline = time.monotonic() + 15
        while True:
            state, found = self.search_names("fresh")
            self.assertIn(FROM_INDEX, state["status"][0])
            if found == ["fresh.txt"] or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        self.assertEqual(found, ["fresh.txt"])

    def test_04_a_deleted_file_is_not_reported(self):
        os.remove(os.path.join(self.tree, "alpha.txt"))
        state, found = self.search_names("txt")  # at once: every candidate is checked on the disk
        self.assertIn(FROM_INDEX, state["status"][0])
        self.assertEqual(found, ["beta.txt", "fresh.txt", "中文名.txt"])

    def test_05_a_folder_outside_the_index_is_walked(self):
        state, found = self.search_names("gamma", folder=os.path.dirname(self.tree))
        self.assertEqual(found, ["gamma.log"])
        self.assertEqual(state["status"][0], FINISHED)

    def test_06_use_index_off_walks(self):
        w = self.w
        self.open_settings()
        self.set_check("Check_UseIndex", False)
        state, found = self.search_names("txt")
        self.assertEqual(found, ["beta.txt", "fresh.txt", "中文名.txt"])
        self.assertEqual(state["status"][0], FINISHED)
        self.open_settings()
        self.set_check("Check_UseIndex", True)
        state, found = self.search_names("gamma")
        self.assertEqual(found, ["gamma.log"])
        self.assertIn(FROM_INDEX, state["status"][0])

    def test_07_the_choices_are_remembered(self):
        w = self.w
        self.assertEqual(w.close(), 0)
        ini = w.ini()
        self.assertIn("[Index]", ini)
        self.assertIn("UseIndex=1", ini)
        self.assertIn("Folders=" + self.tree, ini)


class IndexOffer(IndexCase):
    """The first start's offer taken: the index of the indexed folders is built."""

    ini_text = "[Index]\nFolders=@TREE@\n"

    @classmethod
    def make_tree(cls, root):
        write(os.path.join(root, "docs", "plan.txt"))

    def test_01_build_index_from_the_offer(self):
        w = self.w
        state = w.snapshot()
        self.assertIn(self.tree, w.text("Label_IndexOffer", state))
        w.click("Btn_IndexOfferBuild")
        state = w.wait_for(lambda s: s["status"][0].startswith(UPDATED), 60, "the index to be built")
        self.assertFalse("Panel_IndexOffer" in state["widgets"] and w.widget("Panel_IndexOffer", state)["visible"])
        self.assertTrue(w.widget("Check_UseIndex", state)["checked"])
        self.assertIn("Offered=1", w.ini())
        state, found = self.search_names("plan")
        self.assertEqual(found, ["plan.txt"])
        self.assertIn(FROM_INDEX, state["status"][0])


class IndexClose(IndexCase):
    """Closing the window while a build runs: the build stops, nothing half-written stays."""

    BIG = "/usr"  # large enough that the build is still running when the window closes
    ini_text = "[Index]\nFolders=%s\nOffered=1\n" % BIG

    def test_01_close_during_a_build(self):
        w = self.w
        self.open_settings()
        w.click("Btn_UpdateIndex")
        state = w.wait_for(lambda s: s["status"][0].startswith("正在建立索引: ")
                           and not s["status"][0].endswith(" 0 个项目..."), 30, "the build's progress")
        self.assertFalse(w.widget("Btn_UpdateIndex", state)["enabled"])
        self.assertEqual(w.close(), 0)  # the driver fails when the program does not end soon
        cache = os.path.join(w.env["XDG_CACHE_HOME"], "zelk")
        left = os.listdir(cache) if os.path.isdir(cache) else []
        # Stopped: no file (or, on a machine fast enough to finish first, the
        # whole one); never a temporary part.
        self.assertTrue(set(left) <= {"names.zelkidx"}, left)


class IndexRepair(IndexCase):
    """An index file that is not usable is rebuilt at start, with no question."""

    ini_text = "[Index]\nUseIndex=1\nFolders=@TREE@\n"

    @classmethod
    def make_tree(cls, root):
        write(os.path.join(root, "kept", "report.txt"))
        # The window's cache folder (zelkdriver.Session: HOME is work/home).
        work = os.path.dirname(root)
        write(os.path.join(work, "home", ".cache", "zelk", "names.zelkidx"), b"ZELK" + b"\xff" * 200)

    def test_01_a_corrupt_index_is_rebuilt_and_answers(self):
        w = self.w
        state = w.wait_for(lambda s: s["status"][0].startswith(UPDATED), 60, "the index to be rebuilt")
        self.assertNotIn("Panel_IndexOffer", [n for n, v in state["widgets"].items() if v["visible"]])
        self.assertTrue(w.widget("Check_UseIndex", state)["checked"])
        state, found = self.search_names("report")
        self.assertEqual(found, ["report.txt"])
        self.assertIn(FROM_INDEX, state["status"][0])


if __name__ == "__main__":
    unittest.main()
