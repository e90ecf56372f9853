-- Opens a session headless and prints the seconds load_session took.
--   ardour7-lua open-session.lua FOLDER
local here = debug.getinfo(1, "S").source:match("^@(.*)/") or "."
local session = dofile(here .. "/../ardour-check/session.lua")
local folder = arg[1]
session.start_engine()
local t0 = ARDOUR.LuaAPI.monotonic_time()
assert(load_session(folder, session.name), "could not open " .. folder)
print(string.format("open %.3f", (ARDOUR.LuaAPI.monotonic_time() - t0) / 1e6))
Session:close()
