-- Ardour's engine, a new session with a MIDI track and Quorvin on it, and bounded waits that count the
-- engine's samples.
local session = {}
local here = debug.getinfo(1, "S").source:match("^@(.*)/") or "."
local state = dofile(here .. "/plugin-state.lua")
local model = dofile(here .. "/model.lua")

session.rate = 48000
session.period = 1024
session.driver = "20x Speed"
session.uri = "https://brackenhollow.invalid/plugins/quorvin"
session.name = "check"
session.track = "Quorvin"

-- Ardour's own "None (Dummy)" backend, at 20 times real time unless told otherwise: everything here is counted
-- in samples, so the speed only sets the wall time.
function session.start_engine()
	local backend = AudioEngine:set_backend("None (Dummy)", "", "")
	assert(not backend:isnil(), "no Dummy backend")
	assert(backend:set_driver(session.driver) == 0, "the Dummy backend has no " .. session.driver)
	assert(backend:set_buffer_size(session.period) == 0, "buffer size")
	assert(backend:set_sample_rate(session.rate) == 0, "sample rate")
end

-- Waits until done() holds, for at most `seconds` of wall time and `samples` of the engine's processing (when
-- given), and fails with what `seen()` tells otherwise.
function session.wait(what, done, seen, seconds, samples)
	local t0, s0 = ARDOUR.LuaAPI.monotonic_time(), AudioEngine:processed_samples()
	while not done() do
		local waited = (ARDOUR.LuaAPI.monotonic_time() - t0) / 1e6
		local processed = AudioEngine:processed_samples() - s0
		if waited > seconds or (samples and processed > samples) then
			error(string.format("%s: gave up after %.1f s and %d engine samples; %s", what, waited, processed,
				seen and seen() or ""), 0)
		end
		ARDOUR.LuaAPI.usleep(1000)
	end
end

function session.cycles(n)
	local s0 = AudioEngine:processed_samples()
	session.wait("waiting for " .. n .. " engine cycles", function()
		return AudioEngine:processed_samples() >= s0 + n * session.period
	end, nil, 60)
end

-- A new session in `folder` with a MIDI track holding Quorvin (`format`), its timeline set to `timeline`
-- ("free" or "sync"), and `loop` ({from, to} in quarter notes) as the loop range; given `pattern` (a preset
-- file's text), Quorvin plays that pattern; given `extra`, its `settings` ({attribute = value}) go into
-- Quorvin's state and `edit(folder, file)` edits the saved session before it opens again. Ardour's Lua can
-- neither make a range the loop range nor, headless, restore a VST3 state (loading a VST3 preset hangs
-- ardour7-lua 7.3: the controller's setComponentState calls restartComponent, which waits on a lock), so both
-- go into the saved session's files and the session is opened again. Returns the track, Quorvin's processor and its plug-in.
function session.create(folder, format, timeline, loop, pattern, extra)
	session.start_engine()
	assert(create_session(folder, session.name, session.rate), "could not create a session in " .. folder)
	local tempo_map = Temporal.TempoMap.read()
	local loop_from = tempo_map:sample_at_beats(Temporal.Beats(loop[1], 0))
	local loop_to = tempo_map:sample_at_beats(Temporal.Beats(loop[2], 0))
	Session:locations():add_range(Temporal.timepos_t(loop_from), Temporal.timepos_t(loop_to))
	session.add_quorvin(session.add_track(), format, 0)
	session.save()
	Session:close()

	local file = folder .. "/" .. session.name .. ".ardour"
	local edited, n = state.read_file(file):gsub('flags="IsRangeMarker"', 'flags="IsAutoLoop"')
	assert(n == 1, "no range in the saved session")
	state.write_file(file, edited)
	state.edit_session(folder, session.name, function(xml)
		local edited = state.with_attribute(xml, "timeline", timeline)
		for name, value in pairs(extra and extra.settings or {}) do
			edited = state.with_attribute(edited, name, value)
		end
		return pattern and state.with_pattern(edited, pattern) or edited
	end)
	if extra and extra.edit then extra.edit(folder, file) end

	assert(load_session(folder, session.name), "could not open the session again")
	local loop_range = Session:locations():auto_loop_location()
	assert(loop_range and loop_range:start():samples() == loop_from and loop_range:_end():samples() == loop_to,
		"no loop range")
	local track = Session:route_by_name(session.track):to_track()
	local processor = track:nth_plugin(0)
	assert(not processor:isnil(), "Quorvin is gone from the opened session")
	return track, processor, processor:to_insert():plugin(0)
end

-- The automatable parameter labelled `label` (each name says where its parameter is: "M1 S1 Octave").
function session.control_labelled(processor, label)
	local automatable = processor:to_insert():to_automatable()
	for parameter in automatable:all_automatable_params():iter() do
		local control = automatable:automation_control(parameter, false)
		if control and control:desc().label == label then return control, parameter:id() end
	end
	error("no parameter labelled " .. label)
end

-- "Quorvin Check Log" (note-log.lua) after Quorvin on `track`; returns its shared memory.
function session.add_logger(track)
	local logger = ARDOUR.LuaAPI.new_luaproc(Session, "Quorvin Check Log")
	assert(not logger:isnil(), "Ardour found no Lua script \"Quorvin Check Log\" (note-log.lua in HOME's scripts)")
	assert(track:add_processor_by_index(logger, 1, nil, true) == 0, "could not add the logger")
	return logger:to_insert():plugin(0):to_luaproc():shmem()
end

function session.transport()
	return string.format("transport at %d, %s", Session:transport_sample(),
		Session:transport_rolling() and "rolling" or "stopped")
end

function session.locate(sample)
	Session:request_locate(sample, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	session.wait("locating to " .. sample, function()
		return Session:transport_sample() == sample and Session:transport_stopped()
	end, session.transport, 60)
end

-- Rolls from quarter `start` for `quarters` on the grid `g` (model.grid), the logger's shared memory `shm`
-- counting the samples down to the stop; given `jump` ({after, to} in quarters, to plus `plus` samples), it
-- locates while rolling. Returns the rolled stretches and the events (model.timeline), and the cycles.
function session.roll(shm, g, start, quarters, jump)
	local from_sample = math.floor(g.sample(start) + 0.5)
	local rolled = math.floor(g.sample(start + quarters) - from_sample)
	session.locate(from_sample)
	session.cycles(4)
	local from = shm:atomic_get_int(0)
	shm:atomic_set_int(4, 0)
	shm:atomic_set_int(1, jump and math.floor(g.sample(jump.after) - from_sample) or 0)
	shm:atomic_set_int(2, jump and math.floor(g.sample(jump.to)) + jump.plus or 0)
	shm:atomic_set_int(3, rolled)
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	session.wait("waiting for the stop after " .. rolled .. " rolled samples", function()
		return shm:atomic_get_int(3) == 0 and Session:transport_stopped()
	end, session.transport, 90, rolled + 30 * session.rate)
	session.cycles(4)
	assert(shm:atomic_get_int(5) == 0, "the logger ran out of room")
	local cycles = session.read_log(shm, from)
	local stretches, events = model.timeline(cycles)
	return stretches, events, cycles
end

-- The logger's records in `shm` from int `from` on: cycles with the events they carried.
function session.read_log(shm, from)
	local used = shm:atomic_get_int(0)
	local log = shm:to_int(8):array()
	local cycles = {}
	for i = from + 1, used, 4 do
		if log[i] == 1 then
			cycles[#cycles + 1] = {at = log[i + 1], flags = log[i + 2], n = log[i + 3], events = {}}
		else
			local c = cycles[#cycles]
			c.events[#c.events + 1] = {time = log[i + 1] - c.at, status = log[i + 2], data1 = log[i + 3] >> 8,
				data2 = log[i + 3] & 0xFF}
		end
	end
	return cycles
end

function session.save()
	assert(Session:save_state("", false, false, false, false, false) == 0, "could not save the session")
end

-- A setting of Quorvin's ("timeline", "keyMode", ...) as the plug-in reports it in its state, saved in the
-- session now.
function session.reported_setting(folder, name)
	session.save()
	local value
	state.edit_session(folder, session.name, function(xml) value = state.attribute(xml, name) end)
	return value
end

function session.add_track()
	local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
	local tracks = Session:new_midi_track(midi, midi, true, ARDOUR.PluginInfo(), nil, nil, 1, session.track,
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	assert(tracks:size() == 1, "could not add a MIDI track")
	return tracks:front()
end

-- Quorvin from the bundles in HOME (the caller's private one), at `position` on `track`.
-- Puts the plug-in Ardour knows as `name` (a VST3's name, an LV2's URI) of `type` on `track` at `position`.
function session.add_plugin(track, name, type, position)
	local processor = ARDOUR.LuaAPI.new_plugin(Session, name, type, "")
	assert(not processor:isnil(), "Ardour found no " .. name)
	assert(track:add_processor_by_index(processor, position, nil, true) == 0, "could not add " .. name)
	return processor
end

function session.add_quorvin(track, format, position)
	local processor
	if format == "VST3" then
		for info in ARDOUR.LuaAPI.list_plugins():iter() do
			if info.type == ARDOUR.PluginType.VST3 and info.name == "Quorvin" then
				assert(info.path:find(os.getenv("HOME"), 1, true) == 1, "Ardour lists a VST3 Quorvin in " .. info.path)
			end
		end
		processor = session.add_plugin(track, "Quorvin", ARDOUR.PluginType.VST3, position)
	else
		processor = session.add_plugin(track, session.uri, ARDOUR.PluginType.LV2, position)
	end
	return processor, processor:to_insert():plugin(0)
end

return session
