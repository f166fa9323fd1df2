#!/usr/bin/env python3
"""The layer check on small trees: each upward include between the kit, the windows and the shell,
and a window folder reaching into another's class, is a fault; a window folder's interface is not,
nor the document window's use of its own parts. A folder of more than 40 units is a fault."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-layers.py")


def check(files):
    """Runs the checker over a tree of the given {path: text}; answers (exit status, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as file:
                file.write(text)
        run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return run.returncode, run.stdout


BASE = {
    "widgets/Kit.h": '#include "foundation/Value.h"\n',
    "foundation/Value.h": "",
    "mainwindow/Window.h": '#include "widgets/Kit.h"\n',
    "mainwindow/ShellServices.h": "",
    "app/Shell.cpp": '#include "mainwindow/Window.h"\n#include "widgets/Kit.h"\n',
}


class CheckLayersTest(unittest.TestCase):
    def test_the_layers_as_they_should_be_pass(self):
        status, output = check(BASE)
        self.assertEqual(status, 0, output)

    def test_each_wrong_include_is_a_fault(self):
        cases = [
            ("widgets/Alert.cpp", '#include "app/Shell.h"\n', "widgets/ is below app/"),
            ("widgets/Table.cpp", '#include "mainwindow/Window.h"\n', "widgets/ is below mainwindow/"),
            ("widgets/tables/Table.cpp", '#include "register/Outline.h"\n', "widgets/ is below register/"),
            ("register/Outline.cpp", '#include "mainwindow/Window.h"\n', "register/ reaches mainwindow/ only"),
            ("entries/Sheet.cpp", '#include "register/Outline.h"\n', "entries/ reaches register/ only"),
            ("register/Outline.cpp", '#include "accountslist/List.h"\n', "register/ reaches accountslist/ only"),
            ("mainwindow/Menu.cpp", '#include "app/Shell.h"\n', "mainwindow/ is below app/"),
            ("entries/Sheet.cpp", '#include "mainwindow/Window.h"\n', "entries/ reaches mainwindow/ only"),
            ("foundation/Bad.cpp", '#include "widgets/Kit.h"\n', "foundation/ is below widgets/"),
        ]
        for path, text, fault in cases:
            with self.subTest(path=path):
                status, output = check({**BASE, path: text})
                self.assertEqual(status, 1, output)
                self.assertIn(fault, output)

    def test_a_window_folder_may_use_another_ones_interface(self):
        status, output = check({**BASE, "entries/Sheet.cpp": '#include "mainwindow/ShellServices.h"\n'})
        self.assertEqual(status, 0, output)

    def test_the_document_window_uses_its_parts(self):
        status, output = check({**BASE, "register/Outline.h": '#include "widgets/Kit.h"\n',
                                "mainwindow/window/Controller.cpp": '#include "register/Outline.h"\n'})
        self.assertEqual(status, 0, output)

    def test_a_folder_of_more_than_forty_units_is_a_fault(self):
        folder = {f"widgets/tables/Unit{n}.h": "" for n in range(41)}
        status, output = check({**BASE, **folder})
        self.assertEqual(status, 1, output)
        self.assertIn("widgets/tables/ holds 41 units, more than 40", output)
        # A header with its source counts once, and forty units are allowed.
        forty = {f"widgets/tables/Unit{n}.{suffix}": "" for n in range(40) for suffix in ("h", "cpp")}
        status, output = check({**BASE, **forty})
        self.assertEqual(status, 0, output)

    def test_an_include_cycle_is_a_fault(self):
        status, output = check({**BASE, "foundation/A.h": '#include "foundation/B.h"\n',
                                "foundation/B.h": '#include "foundation/A.h"\n'})
        self.assertEqual(status, 1, output)
        self.assertIn("include cycle between foundation/A.h, foundation/B.h", output)


if __name__ == "__main__":
    unittest.main()
