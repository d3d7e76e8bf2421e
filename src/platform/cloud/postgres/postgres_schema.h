#pragma once
// The sync server's tables, in schema "larchwise". Every table carries its owner (the role that
// wrote the row) and forced row-level security, so a role sees and changes only its own rows,
// whoever owns the tables. Fixed text only: nothing from outside is ever spliced into it.

namespace lw::pg {

// Version 0 → 1. Run in one transaction under the schema's advisory lock.
inline constexpr const char* kSchemaVersion1 = R"sql(
CREATE SCHEMA IF NOT EXISTS larchwise;
GRANT USAGE ON SCHEMA larchwise TO PUBLIC;

CREATE TABLE larchwise.schema_version (version integer NOT NULL);
INSERT INTO larchwise.schema_version VALUES (0);
GRANT SELECT ON larchwise.schema_version TO PUBLIC;

CREATE SEQUENCE larchwise.zone_incarnations;
GRANT USAGE ON SEQUENCE larchwise.zone_incarnations TO PUBLIC;

CREATE TABLE larchwise.zones (
  owner name NOT NULL DEFAULT current_user,
  zone_name text NOT NULL,
  incarnation bigint NOT NULL DEFAULT nextval('larchwise.zone_incarnations'),
  change_counter bigint NOT NULL DEFAULT 0,
  pruned_through bigint NOT NULL DEFAULT 0,
  last_pruned_at double precision,
  PRIMARY KEY (owner, zone_name));

CREATE TABLE larchwise.records (
  owner name NOT NULL DEFAULT current_user,
  zone_name text NOT NULL,
  record_name text NOT NULL,
  record_type text NOT NULL,
  change_tag text NOT NULL,
  fields jsonb NOT NULL DEFAULT '{}',
  sealed_values jsonb NOT NULL DEFAULT '{}',
  change_number bigint NOT NULL,
  tombstone boolean NOT NULL DEFAULT false,
  deleted_at double precision,
  PRIMARY KEY (owner, zone_name, record_name),
  FOREIGN KEY (owner, zone_name) REFERENCES larchwise.zones (owner, zone_name) ON DELETE CASCADE);
CREATE INDEX records_by_change ON larchwise.records (owner, zone_name, change_number);

CREATE TABLE larchwise.subscriptions (
  owner name NOT NULL DEFAULT current_user,
  subscription_id text NOT NULL,
  zone_name text NOT NULL,
  channel text NOT NULL DEFAULT '',
  ping text NOT NULL DEFAULT '',
  PRIMARY KEY (owner, subscription_id));

CREATE TABLE larchwise.sync_keys (
  owner name PRIMARY KEY DEFAULT current_user,
  key bytea NOT NULL);

GRANT SELECT, INSERT, UPDATE, DELETE
  ON larchwise.zones, larchwise.records, larchwise.subscriptions, larchwise.sync_keys TO PUBLIC;

ALTER TABLE larchwise.zones ENABLE ROW LEVEL SECURITY;
ALTER TABLE larchwise.zones FORCE ROW LEVEL SECURITY;
CREATE POLICY own_rows ON larchwise.zones USING (owner = current_user) WITH CHECK (owner = current_user);
ALTER TABLE larchwise.records ENABLE ROW LEVEL SECURITY;
ALTER TABLE larchwise.records FORCE ROW LEVEL SECURITY;
CREATE POLICY own_rows ON larchwise.records USING (owner = current_user) WITH CHECK (owner = current_user);
ALTER TABLE larchwise.subscriptions ENABLE ROW LEVEL SECURITY;
ALTER TABLE larchwise.subscriptions FORCE ROW LEVEL SECURITY;
CREATE POLICY own_rows ON larchwise.subscriptions USING (owner = current_user) WITH CHECK (owner = current_user);
ALTER TABLE larchwise.sync_keys ENABLE ROW LEVEL SECURITY;
ALTER TABLE larchwise.sync_keys FORCE ROW LEVEL SECURITY;
CREATE POLICY own_rows ON larchwise.sync_keys USING (owner = current_user) WITH CHECK (owner = current_user);

-- Pushes: a change to a zone notifies each of the owner's subscriptions of it on the channel the
-- subscription names, with "<subscription id>:<ping>". Channel and ping are secrets derived from the
-- user's sync key: another role can neither listen to nor forge them.
CREATE FUNCTION larchwise.notify_subscribers() RETURNS trigger LANGUAGE plpgsql AS $body$
DECLARE
  row_owner name;
  row_zone text;
  target record;
BEGIN
  IF TG_OP = 'DELETE' THEN
    row_owner := OLD.owner;
    row_zone := OLD.zone_name;
  ELSE
    row_owner := NEW.owner;
    row_zone := NEW.zone_name;
  END IF;
  FOR target IN
    SELECT s.subscription_id, s.channel, s.ping FROM larchwise.subscriptions s
    WHERE s.owner = row_owner AND s.zone_name = row_zone AND s.channel <> ''
  LOOP
    PERFORM pg_notify(target.channel, target.subscription_id || ':' || target.ping);
  END LOOP;
  RETURN NULL;
END
$body$;
CREATE TRIGGER records_changed AFTER INSERT OR UPDATE ON larchwise.records
  FOR EACH ROW EXECUTE FUNCTION larchwise.notify_subscribers();
CREATE TRIGGER zone_deleted AFTER DELETE ON larchwise.zones
  FOR EACH ROW EXECUTE FUNCTION larchwise.notify_subscribers();

UPDATE larchwise.schema_version SET version = 1;
)sql";

}  // namespace lw::pg
