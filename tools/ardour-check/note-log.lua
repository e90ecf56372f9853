ardour {
	["type"]    = "dsp",
	name        = "Quorvin Check Log",
	category    = "Utility",
	license     = "MIT",
	author      = "Quorvin",
	description = [[Passes MIDI through and logs, in shared memory, every cycle (its timeline sample, whether the
transport rolls) and every MIDI event with its timeline sample. It also moves the transport when told to, after
a given number of rolled samples, so that a scenario does not depend on how fast the machine runs.]]
}

-- Shared memory, in ints:
--   [0] ints of log written, from [8] on
--   [1] rolled samples after which to locate (0: none), [2] where to locate
--   [3] rolled samples after which to stop (0: none)
--   [4] samples rolled since the counter was last zeroed
--   [5] 1 once the log is full
-- Log records, 4 ints each:
--   a cycle: 1, Session:transport_sample(), flags (1 rolling, 2 speed not 0, 4 recording), samples in the cycle
--   an event: 2, its timeline sample, status byte, data1 * 256 + data2
-- The timeline sample is the cycle's Session:transport_sample() plus the event's offset; Ardour splits a cycle
-- at a loop's end, and each piece has its own. (The count-in's last block runs before the record position while
-- the transport still reports that position; model.lua puts it in its place.)
local header = 8
local capacity = 1 << 21

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_init (rate)
	self:shmem ():allocate (header + capacity)
	self:shmem ():clear ()
end

function dsp_run (_, _, n_samples)
	local shm = self:shmem ()
	local log = shm:to_int (header):array ()
	local used = shm:atomic_get_int (0)
	local at = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	local flags = (rolling and 1 or 0) | (Session:transport_speed () ~= 0 and 2 or 0)
		| (Session:actively_recording () and 4 or 0)

	for i, e in ipairs (midiin) do
		midiout[i] = e
	end

	if used + 4 * (1 + #midiin) <= capacity then
		log[used + 1] = 1; log[used + 2] = at; log[used + 3] = flags; log[used + 4] = n_samples
		used = used + 4
		for _, e in ipairs (midiin) do
			local d = e.data
			log[used + 1] = 2; log[used + 2] = at + e.time - 1
			log[used + 3] = d[1]; log[used + 4] = (d[2] or 0) * 256 + (d[3] or 0)
			used = used + 4
		end
		shm:atomic_set_int (0, used)
	else
		shm:atomic_set_int (5, 1)
	end

	if not rolling then return end
	local rolled = shm:atomic_get_int (4) + n_samples
	shm:atomic_set_int (4, rolled)
	local locate_after, stop_after = shm:atomic_get_int (1), shm:atomic_get_int (3)
	if locate_after > 0 and rolled >= locate_after then
		shm:atomic_set_int (1, 0)
		Session:request_locate (shm:atomic_get_int (2), false, ARDOUR.LocateTransportDisposition.MustRoll,
			ARDOUR.TransportRequestSource.TRS_Engine)
	end
	if stop_after > 0 and rolled >= stop_after then
		shm:atomic_set_int (3, 0)
		Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_Engine)
	end
end
