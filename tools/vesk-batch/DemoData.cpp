// demo-data: filled in by the demo data generator.
