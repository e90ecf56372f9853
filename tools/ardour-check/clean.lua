-- Makes a session with one plug-in on a MIDI track and, when a label is given, that parameter automated in Play
-- (a ramp over its range), saves and closes it; opens it again, runs, saves and runs once more, then marks it
-- changed itself. Writes "opened", "saved" and "marking" to stderr between those steps, so that each call that
-- marks the session changed (dirty-watch.so, preloaded, writes them to stderr too) can be placed; the last
-- shows that the calls are seen. It runs in real time, two seconds after opening and two after saving, so
-- that what the plug-in does from its message thread (its timers, a quarter of a second apart) comes in them.
--   ardour7-lua clean.lua VST3|LV2|control FOLDER [LABEL]
local session = dofile((debug.getinfo(1, "S").source:match("^@(.*)/") or ".") .. "/session.lua")
local format, folder, label = arg[1], arg[2], arg[3] ~= "" and arg[3] or nil
assert((format == "VST3" or format == "LV2" or format == "control") and folder,
	"usage: clean.lua VST3|LV2|control FOLDER [LABEL]")
local control_uri = "https://brackenhollow.invalid/plugins/ardour-check-control"

local function add_plugin(track)
	if format ~= "control" then return (session.add_quorvin(track, format, 0)) end
	return session.add_plugin(track, control_uri, ARDOUR.PluginType.LV2, 0)
end

local function automate(processor)
	local automatable = processor:to_insert():to_automatable()
	for parameter in automatable:all_automatable_params():iter() do
		local control = automatable:automation_control(parameter, false)
		if control and control:desc().label == label then
			local range = control:desc()
			control:alist():add(Temporal.timepos_t(0), range.lower, false, true)
			control:alist():add(Temporal.timepos_t(4 * session.rate), range.upper, false, true)
			control:set_automation_state(ARDOUR.AutoState.Play)
			return
		end
	end
	error("no parameter labelled " .. label)
end

local two_seconds = math.ceil(2 * session.rate / session.period)
session.driver = "Normal Speed"
session.start_engine()
assert(create_session(folder, session.name, session.rate), "could not create a session in " .. folder)
local processor = add_plugin(session.add_track())
if label then automate(processor) end
session.cycles(8)
session.save()
Session:close()

assert(load_session(folder, session.name), "could not open the session again")
io.stderr:write("opened\n")
session.cycles(two_seconds)
session.save()
io.stderr:write("saved\n")
session.cycles(two_seconds)
io.stderr:write("marking\n")
Session:set_dirty()
Session:close()
