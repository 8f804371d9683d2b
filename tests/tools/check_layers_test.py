#!/usr/bin/env python3
"""The layer check fails on each kind of fault, on a small tree of its own."""
import contextlib
import importlib.util
import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SPEC = importlib.util.spec_from_file_location(
    "check_layers", os.path.join(HERE, "..", "..", "tools", "check_layers.py"))
check_layers = importlib.util.module_from_spec(SPEC)
SPEC.loader.exec_module(check_layers)

# A clean tree: every folder its own target, includes and links downward.
CLEAN = {
    "src/common/Sql.h": "",
    "src/common/CMakeLists.txt": "add_library(vesk_common STATIC Sql.cpp)\nadd_subdirectory(ui)\n",
    "src/common/ui/UBase.h": '#include "common/Sql.h"\n',
    "src/common/ui/CMakeLists.txt": "add_library(vesk_common_ui STATIC)\n"
                                    "target_link_libraries(vesk_common_ui PUBLIC vesk_common Qt6::Widgets)\n",
    "src/orders/UDmPedido.h": '#include "common/Sql.h"\n',
    "src/orders/CMakeLists.txt": "add_library(vesk_orders STATIC UDmPedido.cpp)\n"
                                 "# a comment naming vesk_shortages is no link\n"
                                 "target_link_libraries(vesk_orders PUBLIC vesk_common)\n",
    "src/inquiries/UPesqPedido.cpp": '#include "orders/UDmPedido.h"\n#include "common/ui/UBase.h"\n',
    "src/inquiries/CMakeLists.txt": "add_library(vesk_inquiries STATIC UPesqPedido.cpp)\n"
                                    "target_link_libraries(vesk_inquiries PUBLIC\n  vesk_orders vesk_common_ui)\n",
    "src/shortages/UCadFaltas.cpp": '#include "orders/UDmPedido.h"\n',
    "src/shortages/CMakeLists.txt": "add_library(vesk_shortages STATIC UCadFaltas.cpp)\n",
    "src/leiautex/UDMArq.cpp": '#include "common/Sql.h"\n',
    "src/leiautex/CMakeLists.txt": "add_library(leiautex_engine STATIC UDMArq.cpp)\n"
                                   "target_link_libraries(leiautex_engine PUBLIC vesk_common)\n",
}


def run(changes):
    with tempfile.TemporaryDirectory() as root:
        files = dict(CLEAN)
        files.update(changes)
        for rel, text in files.items():
            if text is None:
                continue
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check_layers.main(["--root", root])
        return code, out.getvalue()


class CheckLayersTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, out = run({})
        self.assertEqual(code, 0, out)

    def test_each_fault_fails_and_is_named(self):
        cases = [
            ("upward include", {"src/common/Sql.h": '#include "orders/UDmPedido.h"\n'},
             "include common -> orders not allowed"),
            ("peer screens", {"src/shortages/UCadFaltas.cpp": '#include "inquiries/UPesqPedido.cpp"\n'},
             "include shortages -> inquiries not allowed"),
            ("engine on widgets", {"src/orders/UDmPedido.h": '#include "common/ui/UBase.h"\n'},
             "include orders -> common/ui not allowed"),
            ("library on the program", {"src/leiautex/UDMArq.cpp": '#include "orders/UDmPedido.h"\n'},
             "include leiautex -> orders not allowed"),
            ("unknown folder", {"src/extra/X.cpp": '#include "common/Sql.h"\n'},
             "folder without a layer: extra -> common"),
            ("upward link", {"src/shortages/CMakeLists.txt": "add_library(vesk_shortages STATIC UCadFaltas.cpp)\n"
                                                             "target_link_libraries(vesk_shortages PUBLIC vesk_inquiries)\n"},
             "link shortages -> inquiries not allowed"),
            ("sources into another folder's target",
             {"src/shortages/CMakeLists.txt": "add_library(vesk_shortages STATIC)\n"
                                              "target_sources(vesk_orders PRIVATE UCadFaltas.cpp)\n"},
             "target_sources on vesk_orders, a target of orders"),
            ("folder without its target", {"src/shortages/CMakeLists.txt": "add_library(vesk_shortage_screens STATIC)\n"},
             "one library target vesk_shortages expected"),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                code, out = run(changes)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
