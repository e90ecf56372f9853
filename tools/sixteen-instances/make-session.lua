-- A session of 16 MIDI tracks for tools/sixteen-instances.sh, saved and closed.
--   ardour7-lua make-session.lua KIND FOLDER [PRESETS]   KIND: empty, quorvin or control
-- quorvin and control put their plug-in on every track, as VST3 on the first 8 and as LV2 on the others. Each
-- Quorvin then holds a factory pattern from PRESETS (the folder of .qrvn files), in turn, written into its
-- state in the saved session: Ardour's Lua cannot load a VST3 preset headless (see ../ardour-check/session.lua).
local here = debug.getinfo(1, "S").source:match("^@(.*)/") or "."
local session = dofile(here .. "/../ardour-check/session.lua")
local state = dofile(here .. "/../ardour-check/plugin-state.lua")
local kind, folder, presets = arg[1], arg[2], arg[3]
local plugins = {
	quorvin = {vst3 = "Quorvin", lv2 = session.uri},
	control = {vst3 = "Quorvin Control", lv2 = "https://brackenhollow.invalid/plugins/quorvin-control"},
}
assert((kind == "empty" or plugins[kind]) and folder and (kind ~= "quorvin" or presets),
	"usage: make-session.lua empty|quorvin|control FOLDER [PRESETS]")
local tracks, vst3_tracks = 16, 8

session.start_engine()
assert(create_session(folder, session.name, session.rate), "could not create a session in " .. folder)
for i = 1, tracks do
	local track = session.add_track()
	if kind ~= "empty" then
		if i <= vst3_tracks then
			session.add_plugin(track, plugins[kind].vst3, ARDOUR.PluginType.VST3, 0)
		else
			session.add_plugin(track, plugins[kind].lv2, ARDOUR.PluginType.LV2, 0)
		end
	end
end
session.save()
Session:close()

if kind ~= "quorvin" then return end

local patterns = {}
for name in io.popen('ls "' .. presets .. '"'):lines() do
	if name:match("%.qrvn$") then patterns[#patterns + 1] = state.read_file(presets .. "/" .. name) end
end
assert(#patterns > 0, "no factory patterns in " .. presets)

-- The nth instance's state: the nth factory pattern (round the list), chosen as the host's program.
local placed = 0
local function next_pattern()
	local n = placed % #patterns
	placed = placed + 1
	local xml = patterns[n + 1]:gsub("<state%f[%s/>]", '<state program="' .. n .. '"', 1)
	return function() return xml end
end

local file = folder .. "/" .. session.name .. ".ardour"
local text = state.read_file(file)
text = text:gsub("<chunk>([^<]*)</chunk>", function(chunk)
	local edited = state.edit_vstpreset(state.base64_decode(chunk), next_pattern())
	return "<chunk>" .. state.base64_encode(edited) .. "</chunk>"
end)
state.write_file(file, text)
for id, dir in text:gmatch('<Processor id="(%d+)"[^>]-type="lv2".-<lv2 [^>]-state%-dir="([^"]*)"') do
	local ttl = string.format("%s/plugins/%s/%s/state.ttl", folder, id, dir)
	state.write_file(ttl, state.edit_lv2_state(state.read_file(ttl), next_pattern()))
end
assert(placed == tracks, "factory patterns placed in " .. placed .. " of " .. tracks .. " instances")
