"""Lists many files with examples/taglens_ctypes.py in one Python process
(each start of Python costs a quarter of a second): for each FILE, its
listing into OUT_FOLDER/NAME.python.txt and its exit status into
OUT_FOLDER/NAME.python.status, as the script's main() would give them.
    python3 list_many.py SCRIPT_FOLDER OUT_FOLDER FILE...
"""
import io
import os
import sys

sys.path.insert(0, sys.argv[1])
import taglens_ctypes  # noqa: E402

library, free_text = taglens_ctypes.load()
for path in sys.argv[3:]:
    name = os.path.join(sys.argv[2], os.path.basename(path))
    with open(name + ".python.txt", "wb") as out:
        status = taglens_ctypes.list_file(library, free_text, path, out)
    with io.open(name + ".python.status", "w") as out:
        out.write("%d" % status)
