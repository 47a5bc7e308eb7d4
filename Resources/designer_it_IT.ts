<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Save document</source>
        <translation>Salva documento</translation>
    </message>
    <message>
        <source>The terms of use have been saved.</source>
        <translation>Le condizioni d&apos;uso sono state salvate.</translation>
    </message>
    <message>
        <source>The terms of use could not be saved.</source>
        <translation>Non è stato possibile salvare le condizioni d&apos;uso.</translation>
    </message>
    <message>
        <source>Terms of use</source>
        <translation>Condizioni d&apos;uso</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>Third Party Licenses</source>
        <translation>Licenze di terze parti</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
</context>
<context>
    <name>BondingForm</name>
    <message>
        <source>Brackets positions table</source>
        <translation>Tabella delle posizioni dei bracket</translation>
    </message>
    <message>
        <source>Upper arch</source>
        <translation>Arcata superiore</translation>
    </message>
    <message>
        <source>Lower arch</source>
        <translation>Arcata inferiore</translation>
    </message>
</context>
<context>
    <name>CmdAnnotations</name>
    <message>
        <source>Accepted</source>
        <translation>Accettata</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accetta</translation>
    </message>
    <message>
        <source>Rejected</source>
        <translation>Rifiutata</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Rifiuta</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>Annotazioni</translation>
    </message>
    <message>
        <source>Usage tip: Add or edit annotations.</source>
        <translation>Suggerimento: aggiungi o modifica le annotazioni.</translation>
    </message>
    <message>
        <source>Select a point on the models and
fill the annotation fields</source>
        <translation>Seleziona un punto sui modelli e
compila i campi dell&apos;annotazione</translation>
    </message>
    <message>
        <source>Delete the annotation?</source>
        <translation>Eliminare l&apos;annotazione?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the annotation?</source>
        <translation>Sei sicuro di voler eliminare l&apos;annotazione?</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Attenzione</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Domanda</translation>
    </message>
    <message>
        <source>Accept this annotation?</source>
        <translation>Accettare questa annotazione?</translation>
    </message>
    <message>
        <source>Are you sure you want to accept this annotation?</source>
        <translation>Sei sicuro di voler accettare questa annotazione?</translation>
    </message>
    <message>
        <source>Reject this annotation?</source>
        <translation>Rifiutare questa annotazione?</translation>
    </message>
    <message>
        <source>Are you sure you want to reject this annotation?</source>
        <translation>Sei sicuro di voler rifiutare questa annotazione?</translation>
    </message>
    <message>
        <source>Delete this annotation?</source>
        <translation>Eliminare questa annotazione?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this annotation?</source>
        <translation>Sei sicuro di voler eliminare questa annotazione?</translation>
    </message>
    <message>
        <source>Save annotations</source>
        <translation>Salva annotazioni</translation>
    </message>
    <message>
        <source>The annotations could not be saved.</source>
        <translation>Non è stato possibile salvare le annotazioni.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written. The annotations are still in the project.</source>
        <translation>Impossibile scrivere il file &quot;%1&quot;. Le annotazioni restano nel progetto.</translation>
    </message>
    <message>
        <source>Import an annotations files?</source>
        <translation>Importare un file di annotazioni?</translation>
    </message>
    <message>
        <source>Are you sure you want to replace current annotations?

This will remove all currently defined annotations and replace them with imported annotations</source>
        <translation>Sei sicuro di voler sostituire le annotazioni correnti?

Tutte le annotazioni definite finora saranno rimosse e sostituite da quelle importate</translation>
    </message>
    <message>
        <source>Import annotations</source>
        <translation>Importa annotazioni</translation>
    </message>
    <message>
        <source>Annotations files (*.vsn)</source>
        <translation>File di annotazioni (*.vsn)</translation>
    </message>
    <message>
        <source>The annotations cannot be imported.</source>
        <translation>Impossibile importare le annotazioni.</translation>
    </message>
    <message>
        <source>Imported annotations file is empty?</source>
        <translation>Il file di annotazioni importato è vuoto?</translation>
    </message>
    <message>
        <source>Are you sure you want to remove all current annotations?

This operation cannot be undone</source>
        <translation>Sei sicuro di voler rimuovere tutte le annotazioni correnti?

Questa operazione non può essere annullata</translation>
    </message>
</context>
<context>
    <name>CmdArms</name>
    <message>
        <source>the arch model</source>
        <translation>al modello dell&apos;arcata</translation>
    </message>
    <message>
        <source>the expander</source>
        <translation>all&apos;espansore</translation>
    </message>
    <message>
        <source>Arm &quot;%1&quot; comes %2 mm too close to %3, %4 mm from its start (shown in red).</source>
        <translation>Il braccio &quot;%1&quot; è %2 mm troppo vicino %3, a %4 mm dal suo inizio (in rosso).</translation>
    </message>
    <message>
        <source>Arm &quot;%1&quot; comes %2 mm too close to %3 where it starts (shown in red). Its first point is held on the expander&apos;s handle or the TAD: drag the control points next to it away, or place the expander or the TAD farther from the arch model.</source>
        <translation>Il braccio &quot;%1&quot; è %2 mm troppo vicino %3 dove inizia (in rosso). Il suo primo punto è fissato sulla maniglia dell&apos;espansore o sul TAD: trascinare lontano i punti di controllo vicini, oppure posizionare l&apos;espansore o il TAD più lontano dal modello dell&apos;arcata.</translation>
    </message>
    <message>
        <source>Drag the control points there away from it, or redefine the arm.</source>
        <translation>Trascinare lontano i punti di controllo di quel tratto, oppure ridefinire il braccio.</translation>
    </message>
    <message>
        <source>Click the arm&apos;s Edit button and drag its control points there away from it, or redefine the arm.</source>
        <translation>Premere il pulsante Modifica del braccio e trascinare lontano i punti di controllo di quel tratto, oppure ridefinire il braccio.</translation>
    </message>
    <message>
        <source>Arm &quot;%1&quot; comes too close to the arch model or the expander, %2 mm from its start (shown in red).</source>
        <translation>Il braccio &quot;%1&quot; è troppo vicino al modello dell&apos;arcata o all&apos;espansore, a %2 mm dal suo inizio (in rosso).</translation>
    </message>
    <message>
        <source>Usage tip: Define or edit each arm by selecting the correspondent button. Use the handlers for edit the arms paths.</source>
        <translation>Suggerimento: definire o modificare ogni braccio con il pulsante corrispondente. Usare le maniglie per modificare il percorso dei bracci.</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Parametri</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Destro</translation>
    </message>
    <message>
        <source>Anterior right</source>
        <translation>Anteriore destro</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Sinistro</translation>
    </message>
    <message>
        <source>Anterior left</source>
        <translation>Anteriore sinistro</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Define</source>
        <translation>Definisci</translation>
    </message>
    <message>
        <source>Arm %1</source>
        <translation>Braccio %1</translation>
    </message>
    <message>
        <source>Please select the starting point
of the additional arm on one of the bands, TADs or along an arm</source>
        <translation>Selezionare il punto iniziale
del braccio aggiuntivo su una banda, su un TAD o lungo un braccio</translation>
    </message>
    <message>
        <source>Redefine this additional arm?</source>
        <translation>Ridefinire questo braccio aggiuntivo?</translation>
    </message>
    <message>
        <source>You cannot delete other segments from this arm</source>
        <translation>Non è possibile eliminare altri segmenti da questo braccio</translation>
    </message>
    <message>
        <source>Remove this arm?</source>
        <translation>Rimuovere questo braccio?</translation>
    </message>
    <message>
        <source>Are you sure to delete this element?</source>
        <translation>Eliminare questo elemento?</translation>
    </message>
    <message>
        <source>Arms to define again</source>
        <translation>Bracci da definire di nuovo</translation>
    </message>
    <message>
        <source>These arms no longer start and end on a band, an expander handle or a TAD, and were removed:
%1</source>
        <translation>Questi bracci non iniziano e non finiscono più su una banda, una maniglia dell&apos;espansore o un TAD, e sono stati rimossi:
%1</translation>
    </message>
    <message>
        <source>Redefine</source>
        <translation>Ridefinisci</translation>
    </message>
    <message>
        <source>Join the TADs with an arm?</source>
        <translation>Unire i TAD con un braccio?</translation>
    </message>
    <message>
        <source>The arm between the two TADs replaces the support bar between them and the built framework, which will be deleted.
Are you sure?</source>
        <translation>Il braccio tra i due TAD sostituisce la barra di supporto tra di essi e la struttura già costruita, che saranno eliminate.
Continuare?</translation>
    </message>
    <message>
        <source>Edit this arm?</source>
        <translation>Modificare questo braccio?</translation>
    </message>
    <message>
        <source>Reset this arm?</source>
        <translation>Ripristinare questo braccio?</translation>
    </message>
    <message>
        <source>Redefine this arm?</source>
        <translation>Ridefinire questo braccio?</translation>
    </message>
    <message>
        <source>This arm is already defined.
Are you sure you want to redefine this element?</source>
        <translation>Questo braccio è già definito.
Ridefinire questo elemento?</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>Redefine hook</source>
        <translation>Ridefinisci gancio</translation>
    </message>
    <message>
        <source>Add hook</source>
        <translation>Aggiungi gancio</translation>
    </message>
    <message>
        <source>Please select a point
where place the hook</source>
        <translation>Selezionare il punto
in cui posizionare il gancio</translation>
    </message>
    <message>
        <source>Convert the hook?</source>
        <translation>Convertire il gancio?</translation>
    </message>
    <message>
        <source>Are you sure you want to convert this hook into a modifiable arm?</source>
        <translation>Convertire questo gancio in un braccio modificabile?</translation>
    </message>
    <message>
        <source>Remove the hooks?</source>
        <translation>Rimuovere i ganci?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete these elements?</source>
        <translation>Eliminare questi elementi?</translation>
    </message>
    <message>
        <source>Remove the left hook?</source>
        <translation>Rimuovere il gancio sinistro?</translation>
    </message>
    <message>
        <source>Remove the right hook?</source>
        <translation>Rimuovere il gancio destro?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this element?</source>
        <translation>Eliminare questo elemento?</translation>
    </message>
    <message>
        <source>Please select the end point
of the additional arm on the arch model, TADs or along an arm</source>
        <translation>Selezionare il punto finale
del braccio aggiuntivo sul modello dell&apos;arcata, su un TAD o lungo un braccio</translation>
    </message>
    <message>
        <source>FrameWork creation</source>
        <translation>Creazione della struttura</translation>
    </message>
    <message>
        <source>The framework could not be built</source>
        <translation>Non è stato possibile costruire la struttura</translation>
    </message>
    <message>
        <source>Some parts of the framework were left out</source>
        <translation>Alcune parti della struttura sono state tralasciate</translation>
    </message>
    <message>
        <source>This arm is already defined.
Are you sure to redefine this element?
All elements built later using this element will be deleted.</source>
        <translation>Questo braccio è già definito.
Ridefinire questo elemento?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>This arm is already defined.
Are you sure you want to edit this curve?
All elements built later using this element will be deleted.</source>
        <translation>Questo braccio è già definito.
Modificare questa curva?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>Pick the end point on
the patient&apos;s right TAD screw</source>
        <translation>Selezionare il punto finale
sulla vite TAD destra del paziente</translation>
    </message>
    <message>
        <source>Pick the end point on
the patient&apos;s left TAD screw</source>
        <translation>Selezionare il punto finale
sulla vite TAD sinistra del paziente</translation>
    </message>
    <message>
        <source>Pick the arm&apos;s end point on the palatal side
of the anterior part of the patient&apos;s right band</source>
        <translation>Selezionare il punto finale del braccio sul lato palatale
della parte anteriore della banda destra del paziente</translation>
    </message>
    <message>
        <source>Pick the arm&apos;s end point on the palatal side
of the anterior part of the patient&apos;s left band</source>
        <translation>Selezionare il punto finale del braccio sul lato palatale
della parte anteriore della banda sinistra del paziente</translation>
    </message>
    <message>
        <source>Pick the arm&apos;s end point on the palatal side
of the posterior part of the patient&apos;s right band</source>
        <translation>Selezionare il punto finale del braccio sul lato palatale
della parte posteriore della banda destra del paziente</translation>
    </message>
    <message>
        <source>Pick the arm&apos;s end point on the palatal side
of the posterior part of the patient&apos;s left band</source>
        <translation>Selezionare il punto finale del braccio sul lato palatale
della parte posteriore della banda sinistra del paziente</translation>
    </message>
    <message>
        <source>Pick the arm&apos;s end point on the lingual side
of the anterior part of the patient&apos;s right band</source>
        <translation>Selezionare il punto finale del braccio sul lato linguale
della parte anteriore della banda destra del paziente</translation>
    </message>
    <message>
        <source>Pick the arm&apos;s end point on the lingual side
of the anterior part of the patient&apos;s left band</source>
        <translation>Selezionare il punto finale del braccio sul lato linguale
della parte anteriore della banda sinistra del paziente</translation>
    </message>
    <message>
        <source>Pick the arm&apos;s end point on the lingual side
of the posterior part of the patient&apos;s right band</source>
        <translation>Selezionare il punto finale del braccio sul lato linguale
della parte posteriore della banda destra del paziente</translation>
    </message>
    <message>
        <source>Pick the arm&apos;s end point on the lingual side
of the posterior part of the patient&apos;s left band</source>
        <translation>Selezionare il punto finale del braccio sul lato linguale
della parte posteriore della banda sinistra del paziente</translation>
    </message>
    <message>
        <source>No point was placed: the double click hit no TAD screw.</source>
        <translation>Nessun punto inserito: il doppio clic non ha colpito alcuna vite TAD.</translation>
    </message>
    <message>
        <source>No point was placed: the double click hit no band
(the see-through arch takes no picks: double-click on the band itself).</source>
        <translation>Nessun punto inserito: il doppio clic non ha colpito alcuna banda
(l&apos;arcata trasparente non si seleziona: fare doppio clic sulla banda stessa).</translation>
    </message>
    <message>
        <source>That point is not on a TAD screw.</source>
        <translation>Quel punto non è su una vite TAD.</translation>
    </message>
    <message>
        <source>That point is not on a band.</source>
        <translation>Quel punto non è su una banda.</translation>
    </message>
    <message>
        <source>That point is on the band of the other side.</source>
        <translation>Quel punto è sulla banda dell&apos;altro lato.</translation>
    </message>
    <message>
        <source>That point is not on a band, a TAD or an arm.</source>
        <translation>Quel punto non è su una banda, un TAD o un braccio.</translation>
    </message>
    <message>
        <source>That point is too close to the starting point: the arm would have no length.</source>
        <translation>Quel punto è troppo vicino al punto iniziale: il braccio non avrebbe lunghezza.</translation>
    </message>
    <message>
        <source>Edit the arm moving the handles, adding or removing segments.
Confirm the edit by deselecting the arm in the list</source>
        <translation>Modificare il braccio spostando le maniglie, aggiungendo o rimuovendo segmenti.
Confermare la modifica deselezionando il braccio nell&apos;elenco</translation>
    </message>
    <message>
        <source>The arms to these TADs are not built:
%1</source>
        <translation>I bracci verso questi TAD non sono stati costruiti:
%1</translation>
    </message>
    <message>
        <source>Arm &quot;%1&quot; comes %2 mm too close to the arch model where it leaves its TAD ring (shown in red), also raised up the screw as high as the ring and turned round the ring.</source>
        <translation>Il braccio &quot;%1&quot; è %2 mm troppo vicino al modello dell&apos;arcata dove lascia il suo anello del TAD (in rosso), anche sollevato lungo la vite fino all&apos;altezza dell&apos;anello e ruotato attorno all&apos;anello.</translation>
    </message>
    <message>
        <source>Give the TAD&apos;s ring a height of at least %1 mm in the TADs step (the arm is made again), or place the TAD farther from the slope of the palate.</source>
        <translation>Nel passo dei TAD dare all&apos;anello del TAD un&apos;altezza di almeno %1 mm (il braccio viene rifatto), oppure posizionare il TAD più lontano dal pendio del palato.</translation>
    </message>
    <message>
        <source>Place the TAD farther from the slope of the palate in the TADs step.</source>
        <translation>Nel passo dei TAD posizionare il TAD più lontano dal pendio del palato.</translation>
    </message>
    <message>
        <source>The point on the band&apos;s biting edge was moved %1 mm to the band&apos;s side: the arm leaves the band there, clear of the crown.</source>
        <translation>Il punto sul bordo occlusale della banda è stato spostato di %1 mm sul lato della banda: il braccio lascia la banda lì, distante dalla corona.</translation>
    </message>
    <message>
        <source>That point is on the band&apos;s biting edge, and the band is too narrow for the arm to leave from its side (it needs %1 mm of band from each edge).
Paint the band wider toward the gum line, or make the arm thinner.</source>
        <translation>Quel punto è sul bordo occlusale della banda, e la banda è troppo stretta perché il braccio la lasci dal suo lato (servono %1 mm di banda da ciascun bordo).
Dipingere la banda più larga verso la gengiva, oppure rendere il braccio più sottile.</translation>
    </message>
    <message>
        <source>That point is on the band&apos;s biting edge, %1 mm from the nearest point of the band&apos;s side the arm can leave from.
Pick on the band&apos;s side, below its biting edge.</source>
        <translation>Quel punto è sul bordo occlusale della banda, a %1 mm dal punto più vicino del lato della banda da cui il braccio può partire.
Selezionare sul lato della banda, sotto il suo bordo occlusale.</translation>
    </message>
</context>
<context>
    <name>CmdBrackets</name>
    <message>
        <source>Upper arch: %1</source>
        <translation>Arcata superiore: %1</translation>
    </message>
    <message>
        <source>Lower arch: %1</source>
        <translation>Arcata inferiore: %1</translation>
    </message>
    <message>
        <source>Transfer bite definition</source>
        <translation>Definizione della mascherina di trasferimento</translation>
    </message>
    <message>
        <source>Transfer bite
definition</source>
        <translation>Definizione della
mascherina di trasferimento</translation>
    </message>
    <message>
        <source>Brackets</source>
        <translation>Bracket</translation>
    </message>
    <message>
        <source>Enable or disable
bracket usage</source>
        <translation>Attiva o disattiva
l&apos;uso del bracket</translation>
    </message>
    <message>
        <source>Use this tooth for the
brackets position analysis</source>
        <translation>Usa questo dente per
l&apos;analisi della posizione dei bracket</translation>
    </message>
    <message>
        <source>Edit bracket position</source>
        <translation>Modifica la posizione del bracket</translation>
    </message>
    <message>
        <source>Change usage of this bracket?</source>
        <translation>Cambiare l&apos;uso di questo bracket?</translation>
    </message>
    <message>
        <source>Change usage of this tooth for the analysis?</source>
        <translation>Cambiare l&apos;uso di questo dente per l&apos;analisi?</translation>
    </message>
    <message>
        <source>Are you sure?
All bracket positions will be redefined.</source>
        <translation>Sei sicuro?
Tutte le posizioni dei bracket saranno ridefinite.</translation>
    </message>
    <message>
        <source>Upper arch brackets positioning </source>
        <translation>Posizionamento dei bracket dell&apos;arcata superiore </translation>
    </message>
    <message>
        <source>Lower arch brackets positioning </source>
        <translation>Posizionamento dei bracket dell&apos;arcata inferiore </translation>
    </message>
    <message>
        <source>Change upper arch brackets heights</source>
        <translation>Cambia le altezze dei bracket dell&apos;arcata superiore</translation>
    </message>
    <message>
        <source>Change lower arch brackets heights</source>
        <translation>Cambia le altezze dei bracket dell&apos;arcata inferiore</translation>
    </message>
    <message>
        <source>Are you sure? To apply the change, all previous changes to the position of the brackets will be reset.</source>
        <translation>Sei sicuro? Per applicare la modifica, tutte le modifiche precedenti alla posizione dei bracket saranno annullate.</translation>
    </message>
    <message>
        <source>Change brackets type</source>
        <translation>Cambia il tipo di bracket</translation>
    </message>
    <message>
        <source>Change bracket orientation?</source>
        <translation>Cambiare l&apos;orientamento del bracket?</translation>
    </message>
    <message>
        <source>Undo bracket editing</source>
        <translation>Annulla la modifica del bracket</translation>
    </message>
    <message>
        <source>Are you sure you want to undo the changes applied aposition and orientation of the bracket?</source>
        <translation>Vuoi davvero annullare le modifiche applicate alla posizione e all&apos;orientamento del bracket?</translation>
    </message>
    <message>
        <source>Reset bracket positioning</source>
        <translation>Ripristina il posizionamento del bracket</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the bracket position and orientation as in the definition table?</source>
        <translation>Vuoi davvero ripristinare la posizione e l&apos;orientamento del bracket come nella tabella di definizione?</translation>
    </message>
    <message>
        <source>Usage tip: Use &quot;Adjust brackets height&quot; to update the height of all brackets.</source>
        <translation>Suggerimento: usa &quot;Regola l&apos;altezza dei bracket&quot; per aggiornare l&apos;altezza di tutti i bracket.</translation>
    </message>
    <message>
        <source>Bracket height variation</source>
        <translation>Variazione dell&apos;altezza del bracket</translation>
    </message>
    <message>
        <source>The height of the modified bracket has been changed.
Do you want to adjust the height of all other brackets?</source>
        <translation>L&apos;altezza del bracket modificato è cambiata.
Vuoi regolare l&apos;altezza di tutti gli altri bracket?</translation>
    </message>
    <message>
        <source>Export models</source>
        <translation>Esporta i modelli</translation>
    </message>
    <message>
        <source>Some tray models were not exported.</source>
        <translation>Alcuni modelli dei tray non sono stati esportati.</translation>
    </message>
    <message>
        <source>Are you sure?
All elements built later using this element will be deleted.</source>
        <translation>Sei sicuro?
Tutti gli elementi costruiti in seguito con questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>The trays leave out %1.</source>
        <translation>I tray escludono %1.</translation>
    </message>
    <message>
        <source>These teeth carry no bracket (not segmented, or no bracket placed), so their tray has no seat there. Export the trays anyway?</source>
        <translation>Questi denti non hanno bracket (non segmentati, o senza bracket posizionato), quindi il loro tray non ha una sede in quel punto. Esportare comunque i tray?</translation>
    </message>
    <message>
        <source>Models exported:
%1</source>
        <translation>Modelli esportati:
%1</translation>
    </message>
    <message>
        <source>No tray model was exported.</source>
        <translation>Nessun modello di tray è stato esportato.</translation>
    </message>
</context>
<context>
    <name>CmdDDTransferBite</name>
    <message>
        <source>DigitalDistalizer Transfer Bite</source>
        <translation>Mascherine di trasferimento del distalizzatore digitale</translation>
    </message>
    <message>
        <source>Usage tip: Define or edit each transfer bite by selecting the correspondent button.</source>
        <translation>Suggerimento: definisci o modifica ogni mascherina di trasferimento selezionando il pulsante corrispondente.</translation>
    </message>
    <message>
        <source>Transfer bite
creation</source>
        <translation>Creazione della
mascherina di trasferimento</translation>
    </message>
    <message>
        <source>The transfer bites could not be finished.</source>
        <translation>Non è stato possibile completare le mascherine di trasferimento.</translation>
    </message>
    <message>
        <source>Edit left transfer bite?</source>
        <translation>Modificare la mascherina di trasferimento sinistra?</translation>
    </message>
    <message>
        <source>Edit right transfer bite?</source>
        <translation>Modificare la mascherina di trasferimento destra?</translation>
    </message>
    <message>
        <source>Are you sure you want to change the transfer bite?</source>
        <translation>Sei sicuro di voler modificare la mascherina di trasferimento?</translation>
    </message>
    <message>
        <source>Reset left transfer bite?</source>
        <translation>Ripristinare la mascherina di trasferimento sinistra?</translation>
    </message>
    <message>
        <source>Reset right transfer bite?</source>
        <translation>Ripristinare la mascherina di trasferimento destra?</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the transfer bite?</source>
        <translation>Sei sicuro di voler ripristinare la mascherina di trasferimento?</translation>
    </message>
    <message>
        <source>Change holes offset</source>
        <translation>Modifica l&apos;offset dei fori</translation>
    </message>
    <message>
        <source>Are you sure?</source>
        <translation>Sei sicuro?</translation>
    </message>
    <message>
        <source>The bands cannot be sculpted.</source>
        <translation>Le bande non possono essere scolpite.</translation>
    </message>
    <message>
        <source>The bands of the distalizer were not found.</source>
        <translation>Le bande del distalizzatore non sono state trovate.</translation>
    </message>
    <message>
        <source>Final models
creation</source>
        <translation>Creazione dei
modelli finali</translation>
    </message>
    <message>
        <source>Export webGL models</source>
        <translation>Esporta i modelli webGL</translation>
    </message>
    <message>
        <source>Export models</source>
        <translation>Esporta i modelli</translation>
    </message>
    <message>
        <source>STL files (*.stl);;PLY Files (*.ply)</source>
        <translation>File STL (*.stl);;File PLY (*.ply)</translation>
    </message>
    <message>
        <source>Some files could not be written.</source>
        <translation>Non è stato possibile scrivere alcuni file.</translation>
    </message>
    <message>
        <source>Some parts were left out of the export.</source>
        <translation>Alcune parti sono state escluse dall&apos;esportazione.</translation>
    </message>
    <message>
        <source>glTF files (*.gltf);;GLB files (*.glb)</source>
        <translation>File glTF (*.gltf);;File GLB (*.glb)</translation>
    </message>
    <message>
        <source>Models export
for webGL</source>
        <translation>Esportazione dei
modelli per webGL</translation>
    </message>
    <message>
        <source>the tube on tooth %1</source>
        <translation>il tubo sul dente %1</translation>
    </message>
    <message>
        <source>the attachment on tooth %1</source>
        <translation>l&apos;attacco sul dente %1</translation>
    </message>
    <message>
        <source>the hook base of the attachment on tooth %1</source>
        <translation>la base del gancio dell&apos;attacco sul dente %1</translation>
    </message>
    <message>
        <source>the connector</source>
        <translation>il connettore</translation>
    </message>
    <message>
        <source>the arm</source>
        <translation>il braccio</translation>
    </message>
    <message>
        <source>the transfer bite</source>
        <translation>la mascherina di trasferimento</translation>
    </message>
    <message>
        <source>%1 (teeth %2 and %3) lacks: %4.</source>
        <translation>%1 (denti %2 e %3) è privo di: %4.</translation>
    </message>
    <message>
        <source>The left side</source>
        <translation>Il lato sinistro</translation>
    </message>
    <message>
        <source>The right side</source>
        <translation>Il lato destro</translation>
    </message>
    <message>
        <source>The export is refused: a side of the distalizer is not finished.</source>
        <translation>Esportazione rifiutata: un lato del distalizzatore non è completo.</translation>
    </message>
    <message>
        <source>
Go back to the Digital Distalizer step and complete that side (its page says what is wrong), then finish its transfer bite here.</source>
        <translation>
Torna al passo Distalizzatore digitale e completa quel lato (la sua pagina indica cosa non va), poi completa qui la sua mascherina di trasferimento.</translation>
    </message>
</context>
<context>
    <name>CmdDigitalDistalizer</name>
    <message>
        <source>Metal</source>
        <translation>Metallo</translation>
    </message>
    <message>
        <source>Aesthetic</source>
        <translation>Estetico</translation>
    </message>
    <message>
        <source>Integral</source>
        <translation>Integrale</translation>
    </message>
    <message>
        <source>Digital Distalizer</source>
        <translation>Distalizzatore digitale</translation>
    </message>
    <message>
        <source>Invalid configuration.</source>
        <translation>Configurazione non valida.</translation>
    </message>
    <message>
        <source>Left side</source>
        <translation>Lato sinistro</translation>
    </message>
    <message>
        <source>Right side</source>
        <translation>Lato destro</translation>
    </message>
    <message>
        <source>%1: no part could be placed on tooth %2.%3. Check its segmentation in the teeth segmentation step.</source>
        <translation>%1: non è stato possibile posizionare alcuna parte sul dente %2.%3. Controllane la segmentazione nel passo di segmentazione dei denti.</translation>
    </message>
    <message>
        <source>%1: the anterior tooth %2.%3 has no usable axis. Segment it again in the teeth segmentation step.</source>
        <translation>%1: il dente anteriore %2.%3 non ha un asse utilizzabile. Segmentalo di nuovo nel passo di segmentazione dei denti.</translation>
    </message>
    <message>
        <source>%1: the tube is not level with the anterior tooth. Move the tube (%2) up or down, or tilt it, toward the anterior tooth&apos;s crown.</source>
        <translation>%1: il tubo non è all&apos;altezza del dente anteriore. Sposta il tubo (%2) in alto o in basso, o inclinalo, verso la corona del dente anteriore.</translation>
    </message>
    <message>
        <source>%1: the tube&apos;s jig enters the molar. Move the tube (%2) off the tooth.</source>
        <translation>%1: la dima del tubo entra nel molare. Allontana il tubo (%2) dal dente.</translation>
    </message>
    <message>
        <source>%1: the arm meets the tube from inside the tooth. Turn the tube (%2) about the tooth&apos;s long axis toward the arm.</source>
        <translation>%1: il braccio raggiunge il tubo dall&apos;interno del dente. Ruota il tubo (%2) attorno all&apos;asse lungo del dente verso il braccio.</translation>
    </message>
    <message>
        <source>%1: the arm starts too close to the gum or to a neighbouring crown, at the attachment on tooth %2.%3. Move the attachment (%4) over its crown.</source>
        <translation>%1: il braccio parte troppo vicino alla gengiva o a una corona vicina, all&apos;attacco sul dente %2.%3. Sposta l&apos;attacco (%4) sulla sua corona.</translation>
    </message>
    <message>
        <source>%1: the arm comes too close to the teeth. Move its lever (%2) or make it conformed.</source>
        <translation>%1: il braccio passa troppo vicino ai denti. Sposta la sua leva (%2) o rendilo conformato.</translation>
    </message>
    <message>
        <source>%1: the axis of the molar %2.%3 is far from upright. Correct it in the teeth segmentation step, or segment the tooth again.</source>
        <translation>%1: l&apos;asse del molare %2.%3 è lontano dalla verticale. Correggilo nel passo di segmentazione dei denti, o segmenta di nuovo il dente.</translation>
    </message>
    <message>
        <source>the tube on tooth %1</source>
        <translation>il tubo sul dente %1</translation>
    </message>
    <message>
        <source>the attachment on tooth %1</source>
        <translation>l&apos;attacco sul dente %1</translation>
    </message>
    <message>
        <source>the hook base of the attachment on tooth %1</source>
        <translation>la base del gancio dell&apos;attacco sul dente %1</translation>
    </message>
    <message>
        <source>the connector</source>
        <translation>il connettore</translation>
    </message>
    <message>
        <source>the arm</source>
        <translation>il braccio</translation>
    </message>
    <message>
        <source>Usage tip: Left tube on tooth %1: drag its handles to move or turn it on the molar; the attachment follows its height. Press &quot;%2&quot; again when done.</source>
        <translation>Suggerimento: tubo sinistro sul dente %1: trascina le sue maniglie per spostarlo o ruotarlo sul molare; l&apos;attacco ne segue l&apos;altezza. Premi di nuovo &quot;%2&quot; quando hai finito.</translation>
    </message>
    <message>
        <source>Usage tip: Right tube on tooth %1: drag its handles to move or turn it on the molar; the attachment follows its height. Press &quot;%2&quot; again when done.</source>
        <translation>Suggerimento: tubo destro sul dente %1: trascina le sue maniglie per spostarlo o ruotarlo sul molare; l&apos;attacco ne segue l&apos;altezza. Premi di nuovo &quot;%2&quot; quando hai finito.</translation>
    </message>
    <message>
        <source>Usage tip: Left attachment on tooth %1: drag the arrow to move it along the crown and the ring to tilt it. Press &quot;%2&quot; again when done.</source>
        <translation>Suggerimento: attacco sinistro sul dente %1: trascina la freccia per spostarlo lungo la corona e l&apos;anello per inclinarlo. Premi di nuovo &quot;%2&quot; quando hai finito.</translation>
    </message>
    <message>
        <source>Usage tip: Right attachment on tooth %1: drag the arrow to move it along the crown and the ring to tilt it. Press &quot;%2&quot; again when done.</source>
        <translation>Suggerimento: attacco destro sul dente %1: trascina la freccia per spostarlo lungo la corona e l&apos;anello per inclinarlo. Premi di nuovo &quot;%2&quot; quando hai finito.</translation>
    </message>
    <message>
        <source>Usage tip: Left arm: drag its handle to bend the arm toward or away from the teeth. Press &quot;%1&quot; again when done.</source>
        <translation>Suggerimento: braccio sinistro: trascina la sua maniglia per piegare il braccio verso i denti o lontano da essi. Premi di nuovo &quot;%1&quot; quando hai finito.</translation>
    </message>
    <message>
        <source>Usage tip: Right arm: drag its handle to bend the arm toward or away from the teeth. Press &quot;%1&quot; again when done.</source>
        <translation>Suggerimento: braccio destro: trascina la sua maniglia per piegare il braccio verso i denti o lontano da essi. Premi di nuovo &quot;%1&quot; quando hai finito.</translation>
    </message>
    <message>
        <source>Usage tip: To move a part, press its button: the tube (Posterior), the attachment (Anterior) or the arm of either side, then drag its handles.</source>
        <translation>Suggerimento: per spostare una parte, premi il suo pulsante: il tubo (Posteriore), l&apos;attacco (Anteriore) o il braccio di uno dei due lati, poi trascina le sue maniglie.</translation>
    </message>
    <message>
        <source>A double click places nothing here: press the button of the part to move, then drag its handles.</source>
        <translation>Qui un doppio clic non posiziona nulla: premi il pulsante della parte da spostare, poi trascina le sue maniglie.</translation>
    </message>
    <message>
        <source>A double click places nothing here: drag the handles of the part being edited.</source>
        <translation>Qui un doppio clic non posiziona nulla: trascina le maniglie della parte in modifica.</translation>
    </message>
    <message>
        <source>the tube on tooth %1 was turned %2 degrees about its long axis toward the arm, so that the arm meets it from outside the tooth.</source>
        <translation>il tubo sul dente %1 è stato ruotato di %2 gradi attorno al suo asse lungo verso il braccio, perché il braccio lo raggiunga dall&apos;esterno del dente.</translation>
    </message>
    <message>
        <source>distally</source>
        <translation>in direzione distale</translation>
    </message>
    <message>
        <source>mesially</source>
        <translation>in direzione mesiale</translation>
    </message>
    <message>
        <source>toward the incisal edge</source>
        <translation>verso il margine incisale</translation>
    </message>
    <message>
        <source>toward the gum</source>
        <translation>verso la gengiva</translation>
    </message>
    <message>
        <source>the attachment on tooth %1 was moved %2 mm %3, so that the arm starts clear of the gum and of the neighbouring crowns.</source>
        <translation>l&apos;attacco sul dente %1 è stato spostato di %2 mm %3, perché il braccio parta lontano dalla gengiva e dalle corone vicine.</translation>
    </message>
    <message>
        <source>the arm&apos;s lever was set from %1 mm to %2 mm, so that the arm stays clear of the teeth.</source>
        <translation>la leva del braccio è stata portata da %1 mm a %2 mm, perché il braccio resti lontano dai denti.</translation>
    </message>
    <message>
        <source>the tube on tooth %1 was moved %2 mm %3 along the molar, level with the anterior tooth.</source>
        <translation>il tubo sul dente %1 è stato spostato di %2 mm %3 lungo il molare, all&apos;altezza del dente anteriore.</translation>
    </message>
    <message>
        <source>toward the chewing surface</source>
        <translation>verso la superficie masticatoria</translation>
    </message>
    <message>
        <source>Laying out the distalizer</source>
        <translation>Disposizione del distalizzatore</translation>
    </message>
    <message>
        <source>the tube on tooth %1 was tilted %2 degrees about its long axis, level with the anterior tooth.</source>
        <translation>il tubo sul dente %1 è stato inclinato di %2 gradi attorno al suo asse lungo, all&apos;altezza del dente anteriore.</translation>
    </message>
    <message>
        <source>%1: the attachment on tooth %2 lies only %3 mm from the tube, and the arm needs %4 mm between them (the molar stands next to it).</source>
        <translation>%1: l&apos;attacco sul dente %2 dista solo %3 mm dal tubo, e il braccio richiede %4 mm tra i due (il molare gli sta accanto).</translation>
    </message>
    <message>
        <source>These teeth cannot carry this side&apos;s arm.</source>
        <translation>Questi denti non possono sostenere il braccio di questo lato.</translation>
    </message>
    <message>
        <source>Choose tooth %1 instead of %2 in the teeth segmentation step and segment it.</source>
        <translation>Scegli il dente %1 al posto del %2 nel passo di segmentazione dei denti e segmentalo.</translation>
    </message>
</context>
<context>
    <name>CmdEditor</name>
    <message>
        <source>Model Editor</source>
        <translation>Editor del modello</translation>
    </message>
    <message>
        <source>Accept
without changes</source>
        <translation>Accetta
senza modifiche</translation>
    </message>
    <message>
        <source>The model need to be fixed before use this tool</source>
        <translation>Il modello deve essere riparato prima di usare questo strumento</translation>
    </message>
    <message>
        <source>The model must be repaired before being used</source>
        <translation>Il modello deve essere riparato prima di essere usato</translation>
    </message>
    <message>
        <source>Discard
changes</source>
        <translation>Scarta
modifiche</translation>
    </message>
    <message>
        <source>Warning: no space for undo this operation</source>
        <translation>Attenzione: spazio insufficiente per annullare questa operazione</translation>
    </message>
    <message>
        <source>Usage tip: Select the desired editing tool to edit the model.</source>
        <translation>Suggerimento: seleziona lo strumento desiderato per modificare il modello.</translation>
    </message>
    <message>
        <source>Usage tip: Left mouse button and the Shift key to start the selection. Change brush size with the slider.</source>
        <translation>Suggerimento: tasto sinistro del mouse e tasto Maiusc per iniziare la selezione. Cambia la dimensione del pennello con il cursore.</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button click to start the selection. Change brush size with the slider.</source>
        <translation>Suggerimento: doppio clic con il tasto sinistro del mouse per iniziare la selezione. Cambia la dimensione del pennello con il cursore.</translation>
    </message>
    <message>
        <source>The model is a single cluster</source>
        <translation>Il modello è un unico cluster</translation>
    </message>
    <message>
        <source>Usage tip: Select clusters by size or double-click the left mouse button.</source>
        <translation>Suggerimento: seleziona i cluster per dimensione o con un doppio clic del tasto sinistro del mouse.</translation>
    </message>
    <message>
        <source>Clusters: %1</source>
        <translation>Cluster: %1</translation>
    </message>
    <message>
        <source>Selected clusters: %1</source>
        <translation>Cluster selezionati: %1</translation>
    </message>
    <message>
        <source>You cannot delete
all clusters!</source>
        <translation>Non puoi eliminare
tutti i cluster!</translation>
    </message>
    <message>
        <source>Deleted %1 faces</source>
        <translation>Eliminate %1 facce</translation>
    </message>
    <message>
        <source>Automatic healing
of model</source>
        <translation>Riparazione automatica
del modello</translation>
    </message>
    <message>
        <source>Smooth boundaries
of model</source>
        <translation>Levigatura dei bordi
del modello</translation>
    </message>
    <message>
        <source>Healing
of model</source>
        <translation>Riparazione
del modello</translation>
    </message>
    <message>
        <source>Holes identification</source>
        <translation>Identificazione dei fori</translation>
    </message>
    <message>
        <source>The model is closed</source>
        <translation>Il modello è chiuso</translation>
    </message>
    <message>
        <source>Usage tip: Select holes to be filled by size or double-click the left mouse button near to the selected bound.</source>
        <translation>Suggerimento: seleziona i fori da riempire per dimensione o con un doppio clic del tasto sinistro del mouse vicino al bordo scelto.</translation>
    </message>
    <message>
        <source>Holes: %1</source>
        <translation>Fori: %1</translation>
    </message>
    <message>
        <source>Selected holes: %1</source>
        <translation>Fori selezionati: %1</translation>
    </message>
    <message>
        <source>Holes filling</source>
        <translation>Riempimento dei fori</translation>
    </message>
    <message>
        <source>Deleted %1 </source>
        <translation>Eliminate %1 </translation>
    </message>
    <message>
        <source>Added %1 </source>
        <translation>Aggiunte %1 </translation>
    </message>
    <message>
        <source>deleted %2 unused vertices</source>
        <translation>eliminati %2 vertici inutilizzati</translation>
    </message>
    <message>
        <source>added %2 new vertices</source>
        <translation>aggiunti %2 nuovi vertici</translation>
    </message>
    <message>
        <source>faces and</source>
        <translation>facce e</translation>
    </message>
    <message>
        <source>Added %1 faces</source>
        <translation>Aggiunte %1 facce</translation>
    </message>
    <message>
        <source>Deleted %1 unused vertices</source>
        <translation>Eliminati %1 vertici inutilizzati</translation>
    </message>
    <message>
        <source>Added %1 new vertices</source>
        <translation>Aggiunti %1 nuovi vertici</translation>
    </message>
    <message>
        <source>No defects detected</source>
        <translation>Nessun difetto rilevato</translation>
    </message>
</context>
<context>
    <name>CmdExportModel</name>
    <message>
        <source>Save document</source>
        <translation>Salva documento</translation>
    </message>
    <message>
        <source>Saving document</source>
        <translation>Salvataggio del documento</translation>
    </message>
    <message>
        <source>Error saving file</source>
        <translation>Errore nel salvataggio del file</translation>
    </message>
    <message>
        <source>The document could not be saved to
%1

%2
An existing file of that name was left unchanged; the document is not saved.</source>
        <translation>Non è stato possibile salvare il documento in
%1

%2
Un file esistente con lo stesso nome è rimasto invariato; il documento non è salvato.</translation>
    </message>
    <message>
        <source>Check that the folder exists and can be written, and that the disk is not full.</source>
        <translation>Verifica che la cartella esista e sia scrivibile e che il disco non sia pieno.</translation>
    </message>
    <message>
        <source>Reason: %1.</source>
        <translation>Motivo: %1.</translation>
    </message>
    <message>
        <source>Autosaved without this work of the open step:
%1</source>
        <translation>Salvataggio automatico eseguito senza questo lavoro del passo aperto:
%1</translation>
    </message>
    <message>
        <source>This work of the open step cannot be kept in the file:
%1

Save the document without it?</source>
        <translation>Questo lavoro del passo aperto non può essere conservato nel file:
%1

Salvare il documento senza di esso?</translation>
    </message>
    <message>
        <source>The autosave succeeded at %1: the document is saved.</source>
        <translation>Il salvataggio automatico è riuscito alle %1: il documento è salvato.</translation>
    </message>
    <message>
        <source>The autosave has failed %1 times; the last time at %2.</source>
        <translation>Il salvataggio automatico non è riuscito %1 volte; l&apos;ultima alle %2.</translation>
    </message>
</context>
<context>
    <name>CmdFaceMaskPositioner</name>
    <message>
        <source>Face mask positioner</source>
        <translation>Posizionamento della maschera facciale</translation>
    </message>
    <message>
        <source>Reset the mask?</source>
        <translation>Ripristinare la maschera?</translation>
    </message>
    <message>
        <source>Are you sure?
All parts of the mask will be placed again and the supports built later will be deleted.</source>
        <translation>Sei sicuro?
Tutte le parti della maschera saranno posizionate di nuovo e i supporti costruiti in seguito saranno eliminati.</translation>
    </message>
    <message>
        <source>Redefine the mask?</source>
        <translation>Ridefinire la maschera?</translation>
    </message>
    <message>
        <source>The mask cannot be built.</source>
        <translation>La maschera non può essere costruita.</translation>
    </message>
    <message>
        <source>Missing parts: %1</source>
        <translation>Parti mancanti: %1</translation>
    </message>
    <message>
        <source>Prepare custom supports</source>
        <translation>Preparazione dei supporti personalizzati</translation>
    </message>
    <message>
        <source>The mask was built in part.</source>
        <translation>La maschera è stata costruita solo in parte.</translation>
    </message>
    <message>
        <source>Export model</source>
        <translation>Esporta il modello</translation>
    </message>
    <message>
        <source>Some mask models were not exported.</source>
        <translation>Alcuni modelli della maschera non sono stati esportati.</translation>
    </message>
    <message>
        <source>Are you sure to redefine the mask?
All elements built later using this element will be deleted.</source>
        <translation>Vuoi davvero ridefinire la maschera?
Tutti gli elementi costruiti in seguito con questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>Export models</source>
        <translation>Esporta i modelli</translation>
    </message>
</context>
<context>
    <name>CmdImportModel</name>
    <message>
        <source>Please wait: a file is being read</source>
        <translation>Attendere: lettura di un file in corso</translation>
    </message>
    <message>
        <source>Open document</source>
        <translation>Apri documento</translation>
    </message>
    <message>
        <source>Project files (*.vsp)</source>
        <translation>File di progetto (*.vsp)</translation>
    </message>
    <message>
        <source>Import reference model</source>
        <translation>Importa modello di riferimento</translation>
    </message>
    <message>
        <source>Import model</source>
        <translation>Importa modello</translation>
    </message>
    <message>
        <source>Loading file</source>
        <translation>Caricamento del file</translation>
    </message>
    <message>
        <source>Importing file</source>
        <translation>Importazione del file</translation>
    </message>
    <message>
        <source>The file could not be read.</source>
        <translation>Non è stato possibile leggere il file.</translation>
    </message>
    <message>
        <source>It was made for a workflow this version does not know (%1).</source>
        <translation>È stato creato per un flusso di lavoro che questa versione non conosce (%1).</translation>
    </message>
    <message>
        <source>The file
%1
cannot be opened.
%2

Nothing was opened; the open document was not changed.</source>
        <translation>Impossibile aprire il file
%1
%2

Non è stato aperto nulla; il documento aperto non è stato modificato.</translation>
    </message>
    <message>
        <source>Imported Reference Model </source>
        <translation>Importato modello di riferimento </translation>
    </message>
    <message>
        <source>Imported </source>
        <translation>Importato </translation>
    </message>
    <message>
        <source>Loaded </source>
        <translation>Caricato </translation>
    </message>
    <message>
        <source>Import Cranial Case Reference Model</source>
        <translation>Importa il modello di riferimento del caso cranico</translation>
    </message>
    <message>
        <source>The reference model can not be modified or canceled.
Are you sure you want to import the cranial case model?</source>
        <translation>Il modello di riferimento non può essere modificato né eliminato.
Vuoi davvero importare il modello del caso cranico?</translation>
    </message>
    <message>
        <source>The file
%1
was made by a newer version of Vistrada Designer (file version %2; this version writes %3).

Its models and design parameters were opened; what only the newer version knows was left out, and saving the project here writes it without that.</source>
        <translation>Il file
%1
è stato creato da una versione più recente di Vistrada Designer (versione del file %2; questa versione scrive la %3).

Sono stati aperti i suoi modelli e i parametri di progetto; ciò che conosce solo la versione più recente è stato tralasciato, e salvando qui il progetto lo si scrive senza.</translation>
    </message>
</context>
<context>
    <name>CmdLocalChanges</name>
    <message>
        <source>Usage tip: Left mouse button and Shift or Control keys to sculpt. Change brush size and intensity with the sliders.</source>
        <translation>Suggerimento: tasto sinistro del mouse e tasto Maiusc o Ctrl per scolpire. Cambia la dimensione e l&apos;intensità del pennello con i cursori.</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button to start the sculpt. Shift key for remove material. Change brush size and intensity with the sliders.</source>
        <translation>Suggerimento: doppio clic con il tasto sinistro del mouse per iniziare a scolpire. Tasto Maiusc per rimuovere materiale. Cambia la dimensione e l&apos;intensità del pennello con i cursori.</translation>
    </message>
    <message>
        <source>Usage tip: Left mouse button and the Shift key to start the smoothing. Change brush size and intensity with the sliders.</source>
        <translation>Suggerimento: tasto sinistro del mouse e tasto Maiusc per iniziare la levigatura. Cambia la dimensione e l&apos;intensità del pennello con i cursori.</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button click to start the smoothing. Change brush size and intensity with the sliders.</source>
        <translation>Suggerimento: doppio clic con il tasto sinistro del mouse per iniziare la levigatura. Cambia la dimensione e l&apos;intensità del pennello con i cursori.</translation>
    </message>
    <message>
        <source>Local Changes</source>
        <translation>Modifiche locali</translation>
    </message>
    <message>
        <source>Redefine the Melvo internal shape?</source>
        <translation>Ridefinire la forma interna del Melvo?</translation>
    </message>
    <message>
        <source>Export models</source>
        <translation>Esporta i modelli</translation>
    </message>
    <message>
        <source>STL files (*.stl);;PLY Files (*.ply)</source>
        <translation>File STL (*.stl);;File PLY (*.ply)</translation>
    </message>
    <message>
        <source>The structure to refine was not found</source>
        <translation>La struttura da rifinire non è stata trovata</translation>
    </message>
    <message>
        <source>The refined structure does not match the built one any more: rebuild it first</source>
        <translation>La struttura rifinita non corrisponde più a quella costruita: ricostruiscila prima</translation>
    </message>
    <message>
        <source>Usage tip: Export the framework or edit the definition parameters and rebuild the framework.</source>
        <translation>Suggerimento: esporta la struttura o modifica i parametri di definizione e ricostruisci la struttura.</translation>
    </message>
    <message>
        <source>Are you sure to redefine this internal shape?
All elements built later using this element will be deleted.</source>
        <translation>Sei sicuro di voler ridefinire questa forma interna?
Tutti gli elementi costruiti in seguito a partire da questo elemento verranno eliminati.</translation>
    </message>
</context>
<context>
    <name>CmdMakeOrthoFrame</name>
    <message>
        <source>FrameWork</source>
        <translation>Struttura</translation>
    </message>
    <message>
        <source>Not defined</source>
        <translation>Non definito</translation>
    </message>
    <message>
        <source>Expander</source>
        <translation>Espansore</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuna</translation>
    </message>
    <message>
        <source>5 activations = 1mm</source>
        <translation>5 attivazioni = 1mm</translation>
    </message>
    <message>
        <source>4 activations = 1mm</source>
        <translation>4 attivazioni = 1mm</translation>
    </message>
    <message>
        <source>TAD&apos;s rings diameter</source>
        <translation>Diametro degli anelli dei TAD</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Spessore</translation>
    </message>
    <message>
        <source>Internal offset</source>
        <translation>Offset interno</translation>
    </message>
    <message>
        <source>Usage tip: Export the framework or edit the definition parameters and rebuild the framework.</source>
        <translation>Suggerimento: esporta la struttura oppure modifica i parametri di definizione e ricostruisci la struttura.</translation>
    </message>
    <message>
        <source>Export model for
Analog 508-5556-55</source>
        <translation>Esporta modello per
analogo 508-5556-55</translation>
    </message>
    <message>
        <source>Export models</source>
        <translation>Esporta modelli</translation>
    </message>
    <message>
        <source>The framework has been sculptured!

Are you sure you want to rebuild it?

Any changes previously made to the framework will be deleted.</source>
        <translation>La struttura è stata scolpita!

Sei sicuro di volerla ricostruire?

Tutte le modifiche fatte in precedenza alla struttura verranno eliminate.</translation>
    </message>
    <message>
        <source>The framework is already updated!

Are you sure you want to rebuild it?</source>
        <translation>La struttura è già aggiornata!

Sei sicuro di volerla ricostruire?</translation>
    </message>
    <message>
        <source>Rebuild framework</source>
        <translation>Ricostruisci struttura</translation>
    </message>
    <message>
        <source>The builder made no framework.</source>
        <translation>La costruzione non ha prodotto alcuna struttura.</translation>
    </message>
    <message>
        <source>FrameWork creation</source>
        <translation>Creazione della struttura</translation>
    </message>
    <message>
        <source>Ring type change</source>
        <translation>Cambio del tipo di anello</translation>
    </message>
    <message>
        <source>Are you sure you want to change the TADs rings types?

Any changes previously made to the framework will be deleted.</source>
        <translation>Sei sicuro di voler cambiare il tipo degli anelli dei TAD?

Tutte le modifiche fatte in precedenza alla struttura verranno eliminate.</translation>
    </message>
    <message>
        <source>Common TADs axis direction change</source>
        <translation>Cambio della direzione comune degli assi dei TAD</translation>
    </message>
    <message>
        <source>Are you sure you want to change common TADs axis direction?

Any changes previously made to the framework will be deleted.</source>
        <translation>Sei sicuro di voler cambiare la direzione comune degli assi dei TAD?

Tutte le modifiche fatte in precedenza alla struttura verranno eliminate.</translation>
    </message>
    <message>
        <source>The model &quot;%1&quot; the framework is built on is missing.</source>
        <translation>Manca il modello &quot;%1&quot; su cui si costruisce la struttura.</translation>
    </message>
    <message>
        <source>Export model</source>
        <translation>Esporta modello</translation>
    </message>
    <message>
        <source>VSX files (*.vsx)</source>
        <translation>File VSX (*.vsx)</translation>
    </message>
    <message>
        <source>Export VSX file</source>
        <translation>Esportazione del file VSX</translation>
    </message>
    <message>
        <source>STL files (*.stl);;PLY Files (*.ply)</source>
        <translation>File STL (*.stl);;File PLY (*.ply)</translation>
    </message>
    <message>
        <source>The arch model is open!</source>
        <translation>Il modello dell&apos;arcata è aperto!</translation>
    </message>
    <message>
        <source>Would you like to close the arch models by building the bases?</source>
        <translation>Vuoi chiudere i modelli delle arcate costruendo le basi?</translation>
    </message>
    <message>
        <source>The export is not complete</source>
        <translation>L&apos;esportazione non è completa</translation>
    </message>
    <message>
        <source>Exported files:
%1</source>
        <translation>File esportati:
%1</translation>
    </message>
    <message>
        <source>Analogs</source>
        <translation>Analoghi</translation>
    </message>
    <message>
        <source>The structure can be compacted!

Would you like to export the structure by compacting its components?

The left and right parts will be conveniently arranged to reduce the print volume.

Any changes previously made to the framework will be deleted.</source>
        <translation>La struttura può essere compattata!

Vuoi esportare la struttura compattandone i componenti?

Le parti sinistra e destra verranno disposte in modo da ridurre il volume di stampa.

Tutte le modifiche fatte in precedenza alla struttura verranno eliminate.</translation>
    </message>
    <message>
        <source>The structure is ready to be exported as compacted.

Are you sure you want to deactivate this mode?

Any changes previously made to the framework will be deleted.</source>
        <translation>La struttura è pronta per essere esportata compattata.

Sei sicuro di voler disattivare questa modalità?

Tutte le modifiche fatte in precedenza alla struttura verranno eliminate.</translation>
    </message>
    <message>
        <source>Spaces reduction</source>
        <translation>Riduzione degli spazi</translation>
    </message>
    <message>
        <source>Label too long!
Please reduce the number of characters</source>
        <translation>Etichetta troppo lunga!
Riduci il numero di caratteri</translation>
    </message>
    <message>
        <source>Remove the label</source>
        <translation>Rimuovi l&apos;etichetta</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the label?</source>
        <translation>Sei sicuro di voler eliminare l&apos;etichetta?</translation>
    </message>
    <message>
        <source>Remove the model label</source>
        <translation>Rimuovi l&apos;etichetta del modello</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the model label?</source>
        <translation>Sei sicuro di voler eliminare l&apos;etichetta del modello?</translation>
    </message>
    <message>
        <source>Add sculpture</source>
        <translation>Aggiungi scultura</translation>
    </message>
    <message>
        <source>Sculpture</source>
        <translation>Scultura</translation>
    </message>
    <message>
        <source>Label text</source>
        <translation>Testo dell&apos;etichetta</translation>
    </message>
    <message>
        <source>Remove label</source>
        <translation>Rimuovi etichetta</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Etichetta</translation>
    </message>
    <message>
        <source>Add tubes slots</source>
        <translation>Aggiungi sedi dei tubi</translation>
    </message>
    <message>
        <source>Add tube</source>
        <translation>Aggiungi tubo</translation>
    </message>
    <message>
        <source>Remove tubes</source>
        <translation>Rimuovi tubi</translation>
    </message>
    <message>
        <source>Edit
left tube</source>
        <translation>Modifica
tubo sinistro</translation>
    </message>
    <message>
        <source>Edit
right tube</source>
        <translation>Modifica
tubo destro</translation>
    </message>
    <message>
        <source>Quarnel tubes</source>
        <translation>Tubi Quarnel</translation>
    </message>
    <message>
        <source>Model label text</source>
        <translation>Testo dell&apos;etichetta del modello</translation>
    </message>
    <message>
        <source>Remove model label</source>
        <translation>Rimuovi etichetta del modello</translation>
    </message>
    <message>
        <source>Model
label</source>
        <translation>Etichetta
modello</translation>
    </message>
    <message>
        <source>Analog holes
diameter offset</source>
        <translation>Offset del diametro
dei fori per analoghi</translation>
    </message>
    <message>
        <source>Positive offset will expand the hole size</source>
        <translation>Un offset positivo allarga il foro</translation>
    </message>
    <message>
        <source>Enable internal retentions</source>
        <translation>Abilita ritenzioni interne</translation>
    </message>
    <message>
        <source>Diameter</source>
        <translation>Diametro</translation>
    </message>
    <message>
        <source>Depth</source>
        <translation>Profondità</translation>
    </message>
    <message>
        <source>Rebuild
framework</source>
        <translation>Ricostruisci
struttura</translation>
    </message>
    <message>
        <source>Retentions</source>
        <translation>Ritenzioni</translation>
    </message>
    <message>
        <source>Internal retentions</source>
        <translation>Ritenzioni interne</translation>
    </message>
    <message>
        <source>Please select a point on the vestibular side of the framework
where place the tube</source>
        <translation>Seleziona un punto sul lato vestibolare della struttura
dove posizionare il tubo</translation>
    </message>
    <message>
        <source>Remove the tubes</source>
        <translation>Rimuovi i tubi</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the defined tubes?</source>
        <translation>Sei sicuro di voler eliminare i tubi definiti?</translation>
    </message>
    <message>
        <source>Band thickness</source>
        <translation>Spessore delle bande</translation>
    </message>
    <message>
        <source>Band internal offset</source>
        <translation>Offset interno delle bande</translation>
    </message>
    <message>
        <source>Extension thickness</source>
        <translation>Spessore delle estensioni</translation>
    </message>
    <message>
        <source>Extension internal offset</source>
        <translation>Offset interno delle estensioni</translation>
    </message>
    <message>
        <source>Arm diameter</source>
        <translation>Diametro dei bracci</translation>
    </message>
    <message>
        <source>Support diameter</source>
        <translation>Diametro dei supporti</translation>
    </message>
    <message>
        <source>Shape thickness</source>
        <translation>Spessore delle forme</translation>
    </message>
    <message>
        <source>Shape internal offset</source>
        <translation>Offset interno delle forme</translation>
    </message>
    <message>
        <source>Additional shape thickness</source>
        <translation>Spessore delle forme aggiuntive</translation>
    </message>
    <message>
        <source>Additional shape internal offset</source>
        <translation>Offset interno delle forme aggiuntive</translation>
    </message>
    <message>
        <source>The opacity of the analogs shown in the TADs&apos; place</source>
        <translation>L&apos;opacità degli analoghi mostrati al posto dei TAD</translation>
    </message>
    <message>
        <source>Are you sure you want to change the internal retentions?

All elements built later using this element will be deleted.</source>
        <translation>Sei sicuro di voler cambiare le ritenzioni interne?

Tutti gli elementi costruiti in seguito con questo elemento verranno eliminati.</translation>
    </message>
    <message>
        <source>That point is not on the framework.</source>
        <translation>Quel punto non è sulla struttura.</translation>
    </message>
    <message>
        <source>That point is on the inner side of the framework: a tube goes on its outer (vestibular) side.</source>
        <translation>Quel punto è sul lato interno della struttura: un tubo va sul suo lato esterno (vestibolare).</translation>
    </message>
    <message>
        <source>Export framework</source>
        <translation>Esporta la struttura</translation>
    </message>
</context>
<context>
    <name>CmdManualSelection</name>
    <message>
        <source>Manual Selection</source>
        <translation>Selezione manuale</translation>
    </message>
    <message>
        <source>Prepare models</source>
        <translation>Preparazione dei modelli</translation>
    </message>
    <message>
        <source>Retainer&apos;s definition</source>
        <translation>Definizione del retainer</translation>
    </message>
    <message>
        <source>Retainer&apos;s parameters</source>
        <translation>Parametri del retainer</translation>
    </message>
    <message>
        <source>Retainer&apos;s
definition</source>
        <translation>Definizione
del retainer</translation>
    </message>
    <message>
        <source>Bands
definition</source>
        <translation>Definizione
delle bande</translation>
    </message>
    <message>
        <source>Extensions
definition</source>
        <translation>Definizione
delle estensioni</translation>
    </message>
    <message>
        <source>Usage tip: Select areas with the left mouse button and the Shift key. De-select areas with the left mouse button and the Control key.</source>
        <translation>Suggerimento: selezionare le aree con il tasto sinistro del mouse e il tasto Maiusc. Deselezionare le aree con il tasto sinistro del mouse e il tasto Ctrl.</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button click to select areas. Shift key pressed + Double left mouse button click to de-select areas.</source>
        <translation>Suggerimento: doppio clic con il tasto sinistro del mouse per selezionare le aree. Tasto Maiusc premuto + doppio clic con il tasto sinistro per deselezionarle.</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button click for start the brush selection. Shift key pressed + Double left mouse button click for the brush de-selection.</source>
        <translation>Suggerimento: doppio clic con il tasto sinistro del mouse per iniziare la selezione con il pennello. Tasto Maiusc premuto + doppio clic con il tasto sinistro per deselezionare con il pennello.</translation>
    </message>
    <message>
        <source>Selection cancelled</source>
        <translation>Selezione annullata</translation>
    </message>
    <message>
        <source>Clean selection?</source>
        <translation>Cancellare la selezione?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this selection?</source>
        <translation>Eliminare questa selezione?</translation>
    </message>
    <message>
        <source>Redefine bands?</source>
        <translation>Ridefinire le bande?</translation>
    </message>
    <message>
        <source>Disable undercuts corrections?</source>
        <translation>Disattivare la correzione dei sottosquadri?</translation>
    </message>
    <message>
        <source>Are you sure you want to disable the undercut corrections?
The structure may not fit into position.</source>
        <translation>Disattivare la correzione dei sottosquadri?
La struttura potrebbe non inserirsi in posizione.</translation>
    </message>
    <message>
        <source>Save preferences values?</source>
        <translation>Salvare i valori nelle preferenze?</translation>
    </message>
    <message>
        <source>Are you sure you want to save the values in the preferences?</source>
        <translation>Salvare i valori nelle preferenze?</translation>
    </message>
    <message>
        <source>Reset preferences values?</source>
        <translation>Ripristinare i valori delle preferenze?</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the preference values?</source>
        <translation>Ripristinare i valori delle preferenze?</translation>
    </message>
    <message>
        <source>Reset to factory defaults?</source>
        <translation>Ripristinare i valori di fabbrica?</translation>
    </message>
    <message>
        <source>Do you want to reset the parameters to factory defaults?</source>
        <translation>Ripristinare i parametri ai valori di fabbrica?</translation>
    </message>
    <message>
        <source>Bands creation</source>
        <translation>Creazione delle bande</translation>
    </message>
    <message>
        <source>FrameWork creation</source>
        <translation>Creazione della struttura</translation>
    </message>
    <message>
        <source>The bands could not be built</source>
        <translation>Non è stato possibile costruire le bande</translation>
    </message>
    <message>
        <source>Some parts of the bands were left out</source>
        <translation>Alcune parti delle bande sono state tralasciate</translation>
    </message>
    <message>
        <source>Undercuts evaluation</source>
        <translation>Valutazione dei sottosquadri</translation>
    </message>
    <message>
        <source>No bands to preview</source>
        <translation>Nessuna fascia da visualizzare</translation>
    </message>
    <message>
        <source>Paint the areas of the bands on the arch with the brush first: double-click and drag over the teeth.</source>
        <translation>Dipingi prima le aree delle fasce sull&apos;arcata con il pennello: fai doppio clic e trascina sui denti.</translation>
    </message>
    <message>
        <source>Positioner parameters</source>
        <translation>Parametri dei posizionatori</translation>
    </message>
    <message>
        <source>Positioner
definition</source>
        <translation>Definizione
dei posizionatori</translation>
    </message>
    <message>
        <source>Shape definition</source>
        <translation>Definizione delle forme</translation>
    </message>
    <message>
        <source>Shape parameters</source>
        <translation>Parametri delle forme</translation>
    </message>
    <message>
        <source>Additional shape parameters</source>
        <translation>Parametri delle forme aggiuntive</translation>
    </message>
    <message>
        <source>Shape
definition</source>
        <translation>Definizione
delle forme</translation>
    </message>
    <message>
        <source>Additional shape
definition</source>
        <translation>Definizione delle
forme aggiuntive</translation>
    </message>
    <message>
        <source>Band definition</source>
        <translation>Definizione delle bande</translation>
    </message>
    <message>
        <source>Band parameters</source>
        <translation>Parametri delle bande</translation>
    </message>
    <message>
        <source>Extension parameters</source>
        <translation>Parametri delle estensioni</translation>
    </message>
    <message>
        <source>Paint each band round the sides of its crown, between the gum line and the biting edge.
The view shows the patient&apos;s right side; Left view shows the other side.
Painted from the biting side, a band covers the crown&apos;s top instead of ringing it.</source>
        <translation>Dipingere ogni banda attorno ai lati della sua corona, tra il margine gengivale e il bordo occlusale.
La vista mostra il lato destro del paziente; la vista sinistra mostra l&apos;altro lato.
Dipinta dal lato occlusale, una banda copre la sommità della corona invece di circondarla.</translation>
    </message>
    <message>
        <source>Are you sure to redefine the bands selection?
All elements built later using this element will be deleted.</source>
        <translation>Ridefinire la selezione delle bande?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
</context>
<context>
    <name>CmdMeasures</name>
    <message>
        <source>Measures</source>
        <translation>Misure</translation>
    </message>
    <message>
        <source>Usage tip: pick points on the models to measure.</source>
        <translation>Suggerimento: scegli dei punti sui modelli da misurare.</translation>
    </message>
    <message>
        <source>lower</source>
        <translation>inferiore</translation>
    </message>
    <message>
        <source>upper</source>
        <translation>superiore</translation>
    </message>
    <message>
        <source>Usage tip: Pick 2 points to measure the distance between them.</source>
        <translation>Suggerimento: scegli 2 punti per misurarne la distanza.</translation>
    </message>
    <message>
        <source>Usage tip: Pick a point to measure its orthogonal distance to the %1 arch model.</source>
        <translation>Suggerimento: scegli un punto per misurarne la distanza ortogonale dal modello dell&apos;arcata %1.</translation>
    </message>
    <message>
        <source>Usage tip: Pick a point on another mesh to measure its distance to the %1 arch model along the occlusal direction.</source>
        <translation>Suggerimento: scegli un punto su un&apos;altra mesh per misurarne la distanza dal modello dell&apos;arcata %1 lungo la direzione occlusale.</translation>
    </message>
    <message>
        <source>Usage tip: Pick 3 points to measure the angle they form.</source>
        <translation>Suggerimento: scegli 3 punti per misurare l&apos;angolo che formano.</translation>
    </message>
    <message>
        <source>%1 mm</source>
        <translation>%1 mm</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>No arch model found</source>
        <translation>Nessun modello di arcata trovato</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/D</translation>
    </message>
    <message>
        <source>No valid projection found</source>
        <translation>Nessuna proiezione valida trovata</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>n/d</translation>
    </message>
    <message>
        <source>Usage tip: Pick a new point to start a new measurement.</source>
        <translation>Suggerimento: scegli un nuovo punto per iniziare una nuova misura.</translation>
    </message>
    <message>
        <source>%1°</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>That point is on the working arch: pick a point outside it</source>
        <translation>Quel punto è sull&apos;arcata di lavoro: selezionare un punto al di fuori</translation>
    </message>
</context>
<context>
    <name>CmdMelvoEditor</name>
    <message>
        <source>Melvo template</source>
        <translation>Dima Melvo</translation>
    </message>
    <message>
        <source>The internal models of both arches are needed to draw the boundaries.</source>
        <translation>Per disegnare i contorni servono i modelli interni di entrambe le arcate.</translation>
    </message>
    <message>
        <source>Export models</source>
        <translation>Esporta modelli</translation>
    </message>
    <message>
        <source>STL files (*.stl);;PLY Files (*.ply)</source>
        <translation>File STL (*.stl);;File PLY (*.ply)</translation>
    </message>
    <message>
        <source>The appliance could not be built from the template.</source>
        <translation>Non è stato possibile costruire il dispositivo dalla dima.</translation>
    </message>
    <message>
        <source>Usage tip: Double click points around the arch, inner side then outer side; end next to the first point.</source>
        <translation>Suggerimento: doppio clic sui punti attorno all&apos;arcata, prima il lato interno poi quello esterno; termina vicino al primo punto.</translation>
    </message>
    <message>
        <source>Usage tip: Drag the template&apos;s points to reshape it; press Edit template again when done.</source>
        <translation>Suggerimento: trascina i punti del template per modificarne la forma; al termine premi di nuovo Modifica template.</translation>
    </message>
    <message>
        <source>Usage tip: Reshape the template with Edit template, or go on: the appliance is built from it.</source>
        <translation>Suggerimento: modifica la forma del template con Modifica template, oppure prosegui: il dispositivo viene costruito da esso.</translation>
    </message>
    <message>
        <source>Usage tip: Draw both boundaries of the appliance with Upper boundary and Lower boundary.</source>
        <translation>Suggerimento: disegna entrambi i contorni del dispositivo con Contorno superiore e Contorno inferiore.</translation>
    </message>
    <message>
        <source>The upper boundary is not closed: press Upper boundary and double click next to its first point to close it.</source>
        <translation>Il contorno superiore non è chiuso: premi Contorno superiore e fai doppio clic vicino al suo primo punto per chiuderlo.</translation>
    </message>
    <message>
        <source>The lower boundary is not closed: press Lower boundary and double click next to its first point to close it.</source>
        <translation>Il contorno inferiore non è chiuso: premi Contorno inferiore e fai doppio clic vicino al suo primo punto per chiuderlo.</translation>
    </message>
    <message>
        <source>No point was placed: the double click hit no part of the upper internal model.</source>
        <translation>Nessun punto inserito: il doppio clic non ha colpito il modello interno superiore.</translation>
    </message>
    <message>
        <source>No point was placed: the double click hit no part of the lower internal model.</source>
        <translation>Nessun punto inserito: il doppio clic non ha colpito il modello interno inferiore.</translation>
    </message>
    <message>
        <source>Prepare Melvo model</source>
        <translation>Preparazione del modello Melvo</translation>
    </message>
    <message>
        <source>Melvo template creation</source>
        <translation>Creazione della
dima Melvo</translation>
    </message>
</context>
<context>
    <name>CmdOrthoModelsOrienter</name>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>the frontal point</source>
        <translation>il punto frontale</translation>
    </message>
    <message>
        <source>the nasal tip point</source>
        <translation>il punto della punta del naso</translation>
    </message>
    <message>
        <source>the cutaneous pogonion point</source>
        <translation>il punto del pogonion cutaneo</translation>
    </message>
    <message>
        <source>the first posterior right point</source>
        <translation>il primo punto posteriore destro</translation>
    </message>
    <message>
        <source>the second posterior left point</source>
        <translation>il secondo punto posteriore sinistro</translation>
    </message>
    <message>
        <source>the third posterior left point</source>
        <translation>il terzo punto posteriore sinistro</translation>
    </message>
    <message>
        <source>the fourth posterior right point</source>
        <translation>il quarto punto posteriore destro</translation>
    </message>
    <message>
        <source>Ortho Models Orienter</source>
        <translation>Orientamento dei modelli ortodontici</translation>
    </message>
    <message>
        <source>No model to orient</source>
        <translation>Nessun modello da orientare</translation>
    </message>
    <message>
        <source>Movement</source>
        <translation>Movimento</translation>
    </message>
    <message>
        <source>Sagittal angle</source>
        <translation>Angolo sagittale</translation>
    </message>
    <message>
        <source>Transversal angle</source>
        <translation>Angolo trasversale</translation>
    </message>
    <message>
        <source>Longitudinal angle</source>
        <translation>Angolo longitudinale</translation>
    </message>
    <message>
        <source>Transversal</source>
        <translation>Trasversale</translation>
    </message>
    <message>
        <source>Longitudinal</source>
        <translation>Longitudinale</translation>
    </message>
    <message>
        <source>Sagittal</source>
        <translation>Sagittale</translation>
    </message>
    <message>
        <source>%1 %2 mm</source>
        <translation>%1 %2 mm</translation>
    </message>
    <message>
        <source>%1 %2 deg</source>
        <translation>%1 %2 gradi</translation>
    </message>
    <message>
        <source>%1 (%2,%3,%4)mm</source>
        <translation>%1 (%2,%3,%4)mm</translation>
    </message>
    <message>
        <source>Orientation
evaluation</source>
        <translation>Valutazione
dell&apos;orientamento</translation>
    </message>
    <message>
        <source>Usage tip: Change the arch model position with the handlers.</source>
        <translation>Suggerimento: cambia la posizione del modello dell&apos;arcata con le maniglie.</translation>
    </message>
    <message>
        <source>The orientation could not be evaluated</source>
        <translation>Non è stato possibile valutare l&apos;orientamento</translation>
    </message>
    <message>
        <source>Prepare models</source>
        <translation>Preparazione dei modelli</translation>
    </message>
    <message>
        <source>The models for the next steps could not be prepared</source>
        <translation>Non è stato possibile preparare i modelli per i passi successivi</translation>
    </message>
    <message>
        <source>Redefine orientation?</source>
        <translation>Ridefinire l&apos;orientamento?</translation>
    </message>
    <message>
        <source>Usage tip: change the arch model position with the handlers.</source>
        <translation>Suggerimento: cambia la posizione del modello dell&apos;arcata con le maniglie.</translation>
    </message>
    <message>
        <source>Please pick %1
with a double click</source>
        <translation>Scegli %1
con un doppio clic</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button click for define a point. Esc leaves the picking.</source>
        <translation>Suggerimento: fai doppio clic con il tasto sinistro del mouse per definire un punto. Esc interrompe la scelta dei punti.</translation>
    </message>
    <message>
        <source>Usage tip: Orient with refs points to pick the reference points again.</source>
        <translation>Suggerimento: usa Orienta con i punti di riferimento per scegliere di nuovo i punti di riferimento.</translation>
    </message>
    <message>
        <source>(point %1 of 5)</source>
        <translation>(punto %1 di 5)</translation>
    </message>
    <message>
        <source>Please pick the interincisal point
with a double click:
between teeth %1 and %2, on their incisal edges</source>
        <translation>Selezionare il punto interincisivo
con un doppio clic:
tra i denti %1 e %2, sui loro margini incisali</translation>
    </message>
    <message>
        <source>on a cusp tip of tooth %1, the patient&apos;s right first molar</source>
        <translation>su una punta cuspidale del dente %1, il primo molare destro del paziente</translation>
    </message>
    <message>
        <source>on a cusp tip of tooth %1, the patient&apos;s left first molar</source>
        <translation>su una punta cuspidale del dente %1, il primo molare sinistro del paziente</translation>
    </message>
    <message>
        <source>on the cusp tip of tooth %1, the patient&apos;s left second premolar</source>
        <translation>sulla punta cuspidale del dente %1, il secondo premolare sinistro del paziente</translation>
    </message>
    <message>
        <source>on the cusp tip of tooth %1, the patient&apos;s right second premolar</source>
        <translation>sulla punta cuspidale del dente %1, il secondo premolare destro del paziente</translation>
    </message>
    <message>
        <source>The points were not taken: the four posterior points must be
two on each side of the arch. The picking starts again.</source>
        <translation>I punti non sono stati accettati: dei quattro punti posteriori
due vanno su ciascun lato dell&apos;arcata. La selezione ricomincia.</translation>
    </message>
    <message>
        <source>Are you sure to redefine the models orientation?
All elements built later using this element will be deleted.</source>
        <translation>Sei sicuro di voler ridefinire l&apos;orientamento dei modelli?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>The lower arch overlaps the upper arch: the two scans are not in occlusion (%1% of the lower arch&apos;s surface next to the upper arch lies inside it, up to %2 mm deep).</source>
        <translation>L&apos;arcata inferiore si sovrappone all&apos;arcata superiore: le due scansioni non sono in occlusione (il %1% della superficie dell&apos;arcata inferiore vicina all&apos;arcata superiore vi si trova all&apos;interno, fino a %2 mm di profondità).</translation>
    </message>
    <message>
        <source>The Melvo appliance is designed on the two arches as they close. Import the upper and the lower scan as the scanner exports them in occlusion (registered to each other), replacing these, and orient them again. Going on with these scans, the internal models are built on arches that cross each other.</source>
        <translation>L&apos;apparecchio Melvo si progetta sulle due arcate in chiusura. Importa la scansione superiore e quella inferiore come lo scanner le esporta in occlusione (registrate l&apos;una sull&apos;altra), al posto di queste, e orientale di nuovo. Proseguendo con queste scansioni, i modelli interni vengono costruiti su arcate che si attraversano.</translation>
    </message>
    <message>
        <source>the orientation found from the reference points: it is kept once it is applied (Next)</source>
        <translation>l&apos;orientamento trovato dai punti di riferimento: viene conservato quando è applicato (Avanti)</translation>
    </message>
    <message>
        <source>The arch model has defects</source>
        <translation>Il modello dell&apos;arcata ha dei difetti</translation>
    </message>
    <message>
        <source>The refined %1 arch keeps %2 faces that cross other faces, %3 non-manifold edges and %4 duplicate faces: an appliance built on it may come out unsound, or be refused at the export.
To mend it, open the arch in the Model Editor (its edit button on the model import page), run &quot;Automatic healing of model&quot;, then orient the models again.</source>
        <translation>L&apos;arcata %1 raffinata conserva %2 facce che ne attraversano altre, %3 spigoli non manifold e %4 facce duplicate: un apparecchio costruito su di essa potrebbe risultare non valido o essere rifiutato all&apos;esportazione.
Per correggerla, apri l&apos;arcata nell&apos;Editor del modello (il suo pulsante di modifica nella pagina di importazione dei modelli), esegui &quot;Riparazione automatica del modello&quot;, poi orienta di nuovo i modelli.</translation>
    </message>
    <message>
        <source>upper</source>
        <translation>superiore</translation>
    </message>
    <message>
        <source>lower</source>
        <translation>inferiore</translation>
    </message>
</context>
<context>
    <name>CmdPyrelle</name>
    <message>
        <source>Polished Structure</source>
        <translation>Struttura lucidata</translation>
    </message>
    <message>
        <source>Complete Device</source>
        <translation>Dispositivo completo</translation>
    </message>
    <message>
        <source>Unpolished Structure</source>
        <translation>Struttura non lucidata</translation>
    </message>
    <message>
        <source>Model preparation</source>
        <translation>Preparazione dei modelli</translation>
    </message>
    <message>
        <source>Some models could not be prepared for the order.</source>
        <translation>Alcuni modelli non hanno potuto essere preparati per l&apos;ordine.</translation>
    </message>
    <message>
        <source>The Pyrelle login failed.</source>
        <translation>Accesso a Pyrelle non riuscito.</translation>
    </message>
    <message>
        <source>Submit Pyrelle order</source>
        <translation>Invia ordine Pyrelle</translation>
    </message>
    <message>
        <source>Are you sure you want to finalize this Pyrelle order? Once the order has been accepted, you must complete the purchase on the KDP portal, and this file will be locked and cannot be modified.</source>
        <translation>Confermi l&apos;invio di questo ordine Pyrelle? Una volta accettato l&apos;ordine, dovrai completare l&apos;acquisto sul portale KDP e questo file sarà bloccato e non potrà più essere modificato.</translation>
    </message>
    <message>
        <source>The order could not be submitted.</source>
        <translation>Non è stato possibile inviare l&apos;ordine.</translation>
    </message>
</context>
<context>
    <name>CmdRPEPositioner</name>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Usage tip: Change the expander position with the handlers.</source>
        <translation>Suggerimento: cambia la posizione dell&apos;espansore con le maniglie.</translation>
    </message>
    <message>
        <source>RPE Positioner</source>
        <translation>Posizionamento RPE</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Parametri</translation>
    </message>
    <message>
        <source>Parameters for Plenk</source>
        <translation>Parametri per Plenk</translation>
    </message>
    <message>
        <source>Movement</source>
        <translation>Movimento</translation>
    </message>
    <message>
        <source>Sagittal angle</source>
        <translation>Angolo sagittale</translation>
    </message>
    <message>
        <source>Transversal angle</source>
        <translation>Angolo trasversale</translation>
    </message>
    <message>
        <source>Longitudinal angle</source>
        <translation>Angolo longitudinale</translation>
    </message>
    <message>
        <source>Transversal</source>
        <translation>Trasversale</translation>
    </message>
    <message>
        <source>Longitudinal</source>
        <translation>Longitudinale</translation>
    </message>
    <message>
        <source>Sagittal</source>
        <translation>Sagittale</translation>
    </message>
    <message>
        <source>Reset expander vertical position?</source>
        <translation>Reimpostare la posizione verticale dell&apos;espansore?</translation>
    </message>
    <message>
        <source>Do you want to automatically correct the vertical position of the expander?</source>
        <translation>Vuoi correggere automaticamente la posizione verticale dell&apos;espansore?</translation>
    </message>
    <message>
        <source>Redefine Expander?</source>
        <translation>Ridefinire l&apos;espansore?</translation>
    </message>
    <message>
        <source>Redefine the expander?</source>
        <translation>Ridefinire l&apos;espansore?</translation>
    </message>
    <message>
        <source>Save preferences values?</source>
        <translation>Salvare i valori nelle preferenze?</translation>
    </message>
    <message>
        <source>Are you sure you want to save the values in the preferences?</source>
        <translation>Sei sicuro di voler salvare i valori nelle preferenze?</translation>
    </message>
    <message>
        <source>Reset preferences values?</source>
        <translation>Reimpostare i valori delle preferenze?</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the preference values?</source>
        <translation>Sei sicuro di voler reimpostare i valori delle preferenze?</translation>
    </message>
    <message>
        <source>Reset to factory defaults?</source>
        <translation>Ripristinare i valori di fabbrica?</translation>
    </message>
    <message>
        <source>Do you want to reset the parameters to factory defaults?</source>
        <translation>Vuoi ripristinare i parametri ai valori di fabbrica?</translation>
    </message>
    <message>
        <source>Disable security checks?</source>
        <translation>Disattivare i controlli di sicurezza?</translation>
    </message>
    <message>
        <source>Are you sure you want to disable security checks?

By disabling the controls, VistradaDesigner will not prevent you
from creating potentially incorrect structures.</source>
        <translation>Sei sicuro di voler disattivare i controlli di sicurezza?

Disattivando i controlli, VistradaDesigner non ti impedirà
di creare strutture potenzialmente errate.</translation>
    </message>
    <message>
        <source>4 activations = 1mm</source>
        <translation>4 attivazioni = 1mm</translation>
    </message>
    <message>
        <source>5 activations = 1mm</source>
        <translation>5 attivazioni = 1mm</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuna</translation>
    </message>
    <message>
        <source>The expander reference point is missing:
orient the models first.</source>
        <translation>Manca il punto di riferimento dell&apos;espansore:
orienta prima i modelli.</translation>
    </message>
    <message>
        <source>Are you sure to redefine the expander model or position?
All elements built later using this element will be deleted.</source>
        <translation>Sei sicuro di voler ridefinire il modello o la posizione dell&apos;espansore?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>Are you sure you want to edit the expander?
All elements built later using this element will be deleted.</source>
        <translation>Sei sicuro di voler modificare l&apos;espansore?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>These values are used by elements already defined.
Are you sure to reset the parameters?
All elements built later using the parameters will be deleted.</source>
        <translation>Questi valori sono usati da elementi già definiti.
Sei sicuro di voler reimpostare i parametri?
Tutti gli elementi costruiti in seguito a partire da questi parametri saranno eliminati.</translation>
    </message>
    <message>
        <source>Lower expander model definition</source>
        <translation>Definizione del modello
di espansore inferiore</translation>
    </message>
    <message>
        <source>Palatal expander model definition</source>
        <translation>Definizione del modello
di espansore palatale</translation>
    </message>
    <message>
        <source>the expander&apos;s new position: it collides, and is kept once it is moved clear and applied</source>
        <translation>la nuova posizione dell&apos;espansore: è in collisione, e sarà conservata una volta spostato fuori dalla collisione e applicato</translation>
    </message>
    <message>
        <source>The body of the expander touches the anterior expander.</source>
        <translation>Il corpo dell&apos;espansore tocca l&apos;espansore anteriore.</translation>
    </message>
    <message>
        <source>The body of the expander touches the posterior expander.</source>
        <translation>Il corpo dell&apos;espansore tocca l&apos;espansore posteriore.</translation>
    </message>
    <message>
        <source>The body of the expander touches the left expander.</source>
        <translation>Il corpo dell&apos;espansore tocca l&apos;espansore sinistro.</translation>
    </message>
    <message>
        <source>The body of the expander touches the right expander.</source>
        <translation>Il corpo dell&apos;espansore tocca l&apos;espansore destro.</translation>
    </message>
    <message>
        <source>The body of the expander touches another expander.</source>
        <translation>Il corpo dell&apos;espansore tocca un altro espansore.</translation>
    </message>
    <message>
        <source>The body of the expander touches the arch model or a TAD.</source>
        <translation>Il corpo dell&apos;espansore tocca il modello dell&apos;arcata o un TAD.</translation>
    </message>
    <message>
        <source>The body of the expander touches the arch model.</source>
        <translation>Il corpo dell&apos;espansore tocca il modello dell&apos;arcata.</translation>
    </message>
    <message>
        <source>The connector of the expander lies inside the arch model.</source>
        <translation>Il connettore dell&apos;espansore è dentro il modello dell&apos;arcata.</translation>
    </message>
</context>
<context>
    <name>CmdRetainerHoles</name>
    <message>
        <source>Hole %1</source>
        <translation>Foro %1</translation>
    </message>
    <message>
        <source>These holes no longer lie on the retainer bands and were removed: %1</source>
        <translation>Questi fori non sono più sulle bande del retainer e sono stati rimossi: %1</translation>
    </message>
    <message>
        <source>Please edit the desired size and
select the point on the retainer surface</source>
        <translation>Imposta la dimensione desiderata e
seleziona il punto sulla superficie del retainer</translation>
    </message>
    <message>
        <source>Remove the hole?</source>
        <translation>Rimuovere il foro?</translation>
    </message>
    <message>
        <source>Are you sure to delete the currently selected hole?</source>
        <translation>Sei sicuro di voler eliminare il foro selezionato?</translation>
    </message>
    <message>
        <source>Remove all holes?</source>
        <translation>Rimuovere tutti i fori?</translation>
    </message>
    <message>
        <source>Are you sure to delete all the holes?</source>
        <translation>Sei sicuro di voler eliminare tutti i fori?</translation>
    </message>
    <message>
        <source>Redefine the hole position?</source>
        <translation>Ridefinire la posizione del foro?</translation>
    </message>
    <message>
        <source>Are you sure to redefine the position of the currently selected hole?</source>
        <translation>Sei sicuro di voler ridefinire la posizione del foro selezionato?</translation>
    </message>
    <message>
        <source>Please select the new hole position
on the retainer surface</source>
        <translation>Seleziona la nuova posizione del foro
sulla superficie del retainer</translation>
    </message>
    <message>
        <source>FrameWork creation</source>
        <translation>Creazione della struttura</translation>
    </message>
    <message>
        <source>The model &quot;%1&quot; the framework is built on is missing.</source>
        <translation>Manca il modello &quot;%1&quot; su cui si costruisce la struttura.</translation>
    </message>
    <message>
        <source>Usage tip: Add or edit the retainer holes.</source>
        <translation>Suggerimento: aggiungi o modifica i fori del retainer.</translation>
    </message>
    <message>
        <source>That point is not on the retainer: a hole goes on its bands.</source>
        <translation>Quel punto non è sulla contenzione: un foro va sulle sue bande.</translation>
    </message>
</context>
<context>
    <name>CmdRetainerSupports</name>
    <message>
        <source>Usage tip: Define or edit each support by selecting the correspondent button.</source>
        <translation>Suggerimento: definisci o modifica ogni supporto con il pulsante corrispondente.</translation>
    </message>
    <message>
        <source>Define</source>
        <translation>Definisci</translation>
    </message>
    <message>
        <source>Redefine</source>
        <translation>Ridefinisci</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Support %1</source>
        <translation>Supporto %1</translation>
    </message>
    <message>
        <source>The end points of these supports no longer lie on the bands; define them again: %1</source>
        <translation>Gli estremi di questi supporti non sono più sulle bande; definiscili di nuovo: %1</translation>
    </message>
    <message>
        <source>Edit this support?</source>
        <translation>Modificare questo supporto?</translation>
    </message>
    <message>
        <source>Redefine this support bar?</source>
        <translation>Ridefinire questa barra di supporto?</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button click for define a point.</source>
        <translation>Suggerimento: doppio clic con il tasto sinistro per definire un punto.</translation>
    </message>
    <message>
        <source>FrameWork creation</source>
        <translation>Creazione della struttura</translation>
    </message>
    <message>
        <source>The model &quot;%1&quot; the framework is built on is missing.</source>
        <translation>Manca il modello &quot;%1&quot; su cui si costruisce la struttura.</translation>
    </message>
    <message>
        <source>The builder made no framework.</source>
        <translation>La costruzione non ha prodotto alcuna struttura.</translation>
    </message>
    <message>
        <source>Redefine this parameter?</source>
        <translation>Ridefinire questo parametro?</translation>
    </message>
    <message>
        <source>Save preferences values?</source>
        <translation>Salvare i valori nelle preferenze?</translation>
    </message>
    <message>
        <source>Are you sure you want to save the values in the preferences?</source>
        <translation>Sei sicuro di voler salvare i valori nelle preferenze?</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the preference values?</source>
        <translation>Sei sicuro di voler ripristinare i valori delle preferenze?</translation>
    </message>
    <message>
        <source>Reset preferences values?</source>
        <translation>Ripristinare i valori delle preferenze?</translation>
    </message>
    <message>
        <source>Reset to factory defaults?</source>
        <translation>Ripristinare i valori di fabbrica?</translation>
    </message>
    <message>
        <source>Do you want to reset the parameters to factory defaults?</source>
        <translation>Vuoi ripristinare i parametri ai valori di fabbrica?</translation>
    </message>
    <message>
        <source>That point is not on a band.</source>
        <translation>Quel punto non è su una banda.</translation>
    </message>
    <message>
        <source>Are you sure to edit this support?
All elements built later using this element will be deleted.</source>
        <translation>Sei sicuro di voler modificare questo supporto?
Tutti gli elementi costruiti in seguito con questo elemento verranno eliminati.</translation>
    </message>
    <message>
        <source>This support bar is already defined.
Are you sure to redefine this element?
All elements built later using this element will be deleted.</source>
        <translation>Questa barra di supporto è già definita.
Sei sicuro di voler ridefinire questo elemento?
Tutti gli elementi costruiti in seguito con questo elemento verranno eliminati.</translation>
    </message>
    <message>
        <source>This parameter is used by elements already defined.
Are you sure to redefine this parameter?
All elements built later using this parameter will be deleted.</source>
        <translation>Questo parametro è usato da elementi già definiti.
Sei sicuro di voler ridefinire questo parametro?
Tutti gli elementi costruiti in seguito con questo parametro verranno eliminati.</translation>
    </message>
    <message>
        <source>These values are used by elements already defined.
Are you sure to reset the parameters?
All elements built later using the parameters will be deleted.</source>
        <translation>Questi valori sono usati da elementi già definiti.
Sei sicuro di voler reimpostare i parametri?
Tutti gli elementi costruiti in seguito a partire da questi parametri saranno eliminati.</translation>
    </message>
    <message>
        <source>Pick the two end points of the support
on the retainer</source>
        <translation>Scegli i due punti finali del supporto
sul retainer</translation>
    </message>
</context>
<context>
    <name>CmdRotationCenter</name>
    <message>
        <source>No objects found</source>
        <translation>Nessun oggetto trovato</translation>
    </message>
</context>
<context>
    <name>CmdSupports</name>
    <message>
        <source>Framework Supports</source>
        <translation>Supporti della struttura</translation>
    </message>
    <message>
        <source>Usage tip: Define or edit each support by selecting the correspondent button.</source>
        <translation>Suggerimento: definire o modificare ogni supporto con il pulsante corrispondente.</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Supporto</translation>
    </message>
    <message>
        <source>Support 2</source>
        <translation>Supporto 2</translation>
    </message>
    <message>
        <source>This structure is
</source>
        <translation>Questa struttura è
</translation>
    </message>
    <message>
        <source>compactable</source>
        <translation>compattabile</translation>
    </message>
    <message>
        <source>not compactable</source>
        <translation>non compattabile</translation>
    </message>
    <message>
        <source>Define</source>
        <translation>Definisci</translation>
    </message>
    <message>
        <source>Redefine</source>
        <translation>Ridefinisci</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>FrameWork creation</source>
        <translation>Creazione della struttura</translation>
    </message>
    <message>
        <source>The framework could not be built</source>
        <translation>Non è stato possibile costruire la struttura</translation>
    </message>
    <message>
        <source>Some parts of the framework were left out</source>
        <translation>Alcune parti della struttura sono state tralasciate</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button click for define a point.</source>
        <translation>Suggerimento: doppio clic con il tasto sinistro del mouse per definire un punto.</translation>
    </message>
    <message>
        <source>Pick the two end points on
the bands or along the arms</source>
        <translation>Selezionare i due punti finali
sulle bande o lungo i bracci</translation>
    </message>
    <message>
        <source>Pick the two end points on
the bands</source>
        <translation>Selezionare i due punti finali
sulle bande</translation>
    </message>
    <message>
        <source>Modify this support bar?</source>
        <translation>Modificare questa barra di supporto?</translation>
    </message>
    <message>
        <source>Redefine this support bar?</source>
        <translation>Ridefinire questa barra di supporto?</translation>
    </message>
    <message>
        <source>Collision with the expander</source>
        <translation>Collisione con l&apos;espansore</translation>
    </message>
    <message>
        <source>The support bar is colliding with the expander.
Please redefine the support bar to a different position.</source>
        <translation>La barra di supporto è in collisione con l&apos;espansore.
Ridefinire la barra di supporto in un&apos;altra posizione.</translation>
    </message>
    <message>
        <source>Redefine this parameter?</source>
        <translation>Ridefinire questo parametro?</translation>
    </message>
    <message>
        <source>Save preferences values?</source>
        <translation>Salvare i valori nelle preferenze?</translation>
    </message>
    <message>
        <source>Are you sure you want to save the values in the preferences?</source>
        <translation>Salvare i valori nelle preferenze?</translation>
    </message>
    <message>
        <source>Reset preferences values?</source>
        <translation>Ripristinare i valori delle preferenze?</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the preference values?</source>
        <translation>Ripristinare i valori delle preferenze?</translation>
    </message>
    <message>
        <source>Reset to factory defaults?</source>
        <translation>Ripristinare i valori di fabbrica?</translation>
    </message>
    <message>
        <source>Do you want to reset the parameters to factory defaults?</source>
        <translation>Ripristinare i parametri ai valori di fabbrica?</translation>
    </message>
    <message>
        <source>Please select a point on the vestibular side of the framework
where place the tube</source>
        <translation>Selezionare un punto sul lato vestibolare della struttura
in cui posizionare il tubo</translation>
    </message>
    <message>
        <source>Remove the tubes</source>
        <translation>Rimuovi i tubi</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the defined tubes?</source>
        <translation>Eliminare i tubi definiti?</translation>
    </message>
    <message>
        <source>Change tubes type</source>
        <translation>Cambia il tipo di tubi</translation>
    </message>
    <message>
        <source>To change the type of tubes, it is necessary to redefine the tubes already defined. Are you sure ?</source>
        <translation>Per cambiare il tipo di tubi è necessario ridefinire i tubi già definiti. Continuare?</translation>
    </message>
    <message>
        <source>This support bar is already defined.
Are you sure to redefine this element?
All elements built later using this element will be deleted.</source>
        <translation>Questa barra di supporto è già definita.
Sei sicuro di voler ridefinire questo elemento?
Tutti gli elementi costruiti in seguito con questo elemento verranno eliminati.</translation>
    </message>
    <message>
        <source>That point is not on a band.</source>
        <translation>Quel punto non è su una banda.</translation>
    </message>
    <message>
        <source>Both ends are on the same band:
a support bar joins two different bands.</source>
        <translation>Entrambi gli estremi sono sulla stessa banda:
una barra di supporto unisce due bande diverse.</translation>
    </message>
    <message>
        <source>This parameter is used by elements already defined.
Are you sure to redefine this parameter?
All elements built later using this parameter will be deleted.</source>
        <translation>Questo parametro è usato da elementi già definiti.
Sei sicuro di voler ridefinire questo parametro?
Tutti gli elementi costruiti in seguito con questo parametro verranno eliminati.</translation>
    </message>
    <message>
        <source>These values are used by elements already defined.
Are you sure to reset the parameters?
All elements built later using the parameters will be deleted.</source>
        <translation>Questi valori sono usati da elementi già definiti.
Sei sicuro di voler reimpostare i parametri?
Tutti gli elementi costruiti in seguito a partire da questi parametri saranno eliminati.</translation>
    </message>
    <message>
        <source>the first end picked of the support bar being drawn: both ends are picked again</source>
        <translation>la prima estremità scelta della barra di supporto in disegno: si scelgono di nuovo entrambe le estremità</translation>
    </message>
</context>
<context>
    <name>CmdTADS</name>
    <message>
        <source>Usage tip: Double click the mouse to select the point.</source>
        <translation>Suggerimento: fai doppio clic con il mouse per selezionare il punto.</translation>
    </message>
    <message>
        <source>Additional scan body model</source>
        <translation>Modello aggiuntivo con scan body</translation>
    </message>
    <message>
        <source>Additional reference model</source>
        <translation>Modello di riferimento aggiuntivo</translation>
    </message>
    <message>
        <source>The already defined structure will be deleted and willhave to be rebuilt going back to the last step.
Are you sure you want to proceed ?</source>
        <translation>La struttura già definita sarà eliminata e dovrà essere ricostruita tornando all&apos;ultimo passo.
Sei sicuro di voler procedere?</translation>
    </message>
    <message>
        <source>Change insert direction configuration?</source>
        <translation>Cambiare la configurazione della direzione di inserimento?</translation>
    </message>
    <message>
        <source>The model insert direction will be
defined at the end of next step</source>
        <translation>La direzione di inserimento del modello sarà
definita alla fine del passo successivo</translation>
    </message>
    <message>
        <source>Redefine element?</source>
        <translation>Ridefinire l&apos;elemento?</translation>
    </message>
    <message>
        <source>Please be sure to import a model without additional features than working arch and scan body.</source>
        <translation>Assicurati di importare un modello che non contenga altro oltre all&apos;arcata di lavoro e agli scan body.</translation>
    </message>
    <message>
        <source>Please be sure to import a model without additional features than screws and in the same reference system of the working arch.</source>
        <translation>Assicurati di importare un modello che non contenga altro oltre alle viti e che sia nello stesso sistema di riferimento dell&apos;arcata di lavoro.</translation>
    </message>
    <message>
        <source>

To import multiple screws files at once make sure the file names are named as follows:</source>
        <translation>

Per importare più file di viti in una volta assicurati che i nomi dei file siano i seguenti:</translation>
    </message>
    <message>
        <source>
name_1.stl, name_2.stl, ... up to name_6.stl</source>
        <translation>
nome_1.stl, nome_2.stl, ... fino a nome_6.stl</translation>
    </message>
    <message>
        <source>

You can select one of the files, and the others will be imported automatically.</source>
        <translation>

Puoi selezionare uno dei file e gli altri saranno importati automaticamente.</translation>
    </message>
    <message>
        <source>Import additional reference model</source>
        <translation>Importa il modello di riferimento aggiuntivo</translation>
    </message>
    <message>
        <source>Import additional working arch model</source>
        <translation>Importa il modello aggiuntivo dell&apos;arcata di lavoro</translation>
    </message>
    <message>
        <source>Model files (*.stl *.ply *.obj *.off)</source>
        <translation>File di modello (*.stl *.ply *.obj *.off)</translation>
    </message>
    <message>
        <source>Importing additional
reference model</source>
        <translation>Importazione del modello
di riferimento aggiuntivo</translation>
    </message>
    <message>
        <source>Alignment problem</source>
        <translation>Problema di allineamento</translation>
    </message>
    <message>
        <source>The two models are not aligned correctly or the imported model contains geometries that cannot be aligned.

Do you want to perform a 3-point alignment or to keep the current position of the imported model?</source>
        <translation>I due modelli non sono allineati correttamente oppure il modello importato contiene geometrie che non possono essere allineate.

Vuoi eseguire un allineamento con 3 punti o mantenere la posizione attuale del modello importato?</translation>
    </message>
    <message>
        <source>Align</source>
        <translation>Allinea</translation>
    </message>
    <message>
        <source>Keep position</source>
        <translation>Mantieni la posizione</translation>
    </message>
    <message>
        <source>The initial alignment seem acceptable.
Select the align with 3 points tool to change it</source>
        <translation>L&apos;allineamento iniziale sembra accettabile.
Seleziona lo strumento di allineamento con 3 punti per modificarlo</translation>
    </message>
    <message>
        <source>Models Aligment</source>
        <translation>Allineamento dei modelli</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this aligment?</source>
        <translation>Sei sicuro di voler eliminare questo allineamento?</translation>
    </message>
    <message>
        <source>The two reference models are already aligned with a good match.
Are you sure you want to redefine this aligment?</source>
        <translation>I due modelli di riferimento sono già allineati con una buona corrispondenza.
Sei sicuro di voler ridefinire questo allineamento?</translation>
    </message>
    <message>
        <source>Select three matching points
on both the arch models</source>
        <translation>Seleziona tre punti corrispondenti
su entrambi i modelli di arcata</translation>
    </message>
    <message>
        <source>Align
reference model</source>
        <translation>Allinea il modello
di riferimento</translation>
    </message>
    <message>
        <source>Alignment completed!</source>
        <translation>Allineamento completato!</translation>
    </message>
    <message>
        <source>Non-ideal alignment</source>
        <translation>Allineamento non ottimale</translation>
    </message>
    <message>
        <source>The alignment between the two models is not optimal.
Do you want to repeat the alignment with 3 points or discard the additional model?</source>
        <translation>L&apos;allineamento tra i due modelli non è ottimale.
Vuoi ripetere l&apos;allineamento con 3 punti o scartare il modello aggiuntivo?</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Mantieni</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Scarta</translation>
    </message>
    <message>
        <source>Delete Model?</source>
        <translation>Eliminare il modello?</translation>
    </message>
    <message>
        <source>Update arch model</source>
        <translation>Aggiornamento del modello dell&apos;arcata</translation>
    </message>
    <message>
        <source>The arch model could not be updated around the TADs:
%1</source>
        <translation>Non è stato possibile aggiornare il modello dell&apos;arcata attorno ai TAD:
%1</translation>
    </message>
    <message>
        <source>the working arch is missing.</source>
        <translation>manca l&apos;arcata di lavoro.</translation>
    </message>
    <message>
        <source>Change ring sizes?</source>
        <translation>Cambiare le dimensioni degli anelli?</translation>
    </message>
    <message>
        <source>Redefine custom ring parameters?</source>
        <translation>Ridefinire i parametri dell&apos;anello personalizzato?</translation>
    </message>
    <message>
        <source>Change ring type?</source>
        <translation>Cambiare il tipo di anello?</translation>
    </message>
    <message>
        <source>Redefine</source>
        <translation>Ridefinisci</translation>
    </message>
    <message>
        <source>Identify</source>
        <translation>Identifica</translation>
    </message>
    <message>
        <source>Redefine custom TAD?</source>
        <translation>Ridefinire il TAD personalizzato?</translation>
    </message>
    <message>
        <source>This is a custom TAD.
Do you want to edit or redefine this item?</source>
        <translation>Questo è un TAD personalizzato.
Vuoi modificare o ridefinire questo elemento?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Redefine this TAD?</source>
        <translation>Ridefinire questo TAD?</translation>
    </message>
    <message>
        <source>This TAD is already defined.
Are you sure you want to redefine this element?</source>
        <translation>Questo TAD è già definito.
Sei sicuro di voler ridefinire questo elemento?</translation>
    </message>
    <message>
        <source>Select a point on the flat surface
of the anterior right scan body</source>
        <translation>Seleziona un punto sulla superficie piana
dello scan body anteriore destro</translation>
    </message>
    <message>
        <source>Select a point on the flat surface
of the anterior left scan body</source>
        <translation>Seleziona un punto sulla superficie piana
dello scan body anteriore sinistro</translation>
    </message>
    <message>
        <source>Select a point on the flat surface
of the posterior right scan body</source>
        <translation>Seleziona un punto sulla superficie piana
dello scan body posteriore destro</translation>
    </message>
    <message>
        <source>Select a point on the flat surface
of the posterior left scan body</source>
        <translation>Seleziona un punto sulla superficie piana
dello scan body posteriore sinistro</translation>
    </message>
    <message>
        <source>Select a point on the head
of the anterior right TAD</source>
        <translation>Seleziona un punto sulla testa
del TAD anteriore destro</translation>
    </message>
    <message>
        <source>Select a point on the head
of the anterior left TAD</source>
        <translation>Seleziona un punto sulla testa
del TAD anteriore sinistro</translation>
    </message>
    <message>
        <source>Select a point on the head
of the posterior right TAD</source>
        <translation>Seleziona un punto sulla testa
del TAD posteriore destro</translation>
    </message>
    <message>
        <source>Select a point on the head
of the posterior left TAD</source>
        <translation>Seleziona un punto sulla testa
del TAD posteriore sinistro</translation>
    </message>
    <message>
        <source>Select a point on the
anterior right upper arch surface</source>
        <translation>Seleziona un punto sulla superficie
anteriore destra dell&apos;arcata superiore</translation>
    </message>
    <message>
        <source>Select a point on the
anterior left upper arch surface</source>
        <translation>Seleziona un punto sulla superficie
anteriore sinistra dell&apos;arcata superiore</translation>
    </message>
    <message>
        <source>Select a point on the
posterior right upper arch surface</source>
        <translation>Seleziona un punto sulla superficie
posteriore destra dell&apos;arcata superiore</translation>
    </message>
    <message>
        <source>Select a point on the
posterior left upper arch surface</source>
        <translation>Seleziona un punto sulla superficie
posteriore sinistra dell&apos;arcata superiore</translation>
    </message>
    <message>
        <source>Select a point on the flat surface
of the scan body</source>
        <translation>Seleziona un punto sulla superficie piana
dello scan body</translation>
    </message>
    <message>
        <source>Select a point on the
head of the TAD</source>
        <translation>Seleziona un punto sulla
testa del TAD</translation>
    </message>
    <message>
        <source>Select a point on the
arch surface</source>
        <translation>Seleziona un punto sulla
superficie dell&apos;arcata</translation>
    </message>
    <message>
        <source>Edit the position of the ring</source>
        <translation>Modifica la posizione dell&apos;anello</translation>
    </message>
    <message>
        <source>TAD
identification</source>
        <translation>Identificazione
TAD</translation>
    </message>
    <message>
        <source>No TADs are defined!</source>
        <translation>Nessun TAD definito!</translation>
    </message>
    <message>
        <source>Reset this scenario?</source>
        <translation>Reimpostare questo scenario?</translation>
    </message>
    <message>
        <source>All already defined TADs will be deleted.
Are you sure you want to proceed with the reset?</source>
        <translation>Tutti i TAD già definiti saranno eliminati.
Sei sicuro di voler procedere con la reimpostazione?</translation>
    </message>
    <message>
        <source>The additional arch is already defined. Are you sure to redefine this element?
All elements built later using this element will be deleted.</source>
        <translation>L&apos;arcata aggiuntiva è già definita. Sei sicuro di voler ridefinire questo elemento?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>Are you sure to delete the additional model?
All elements built later using this element will be deleted.</source>
        <translation>Sei sicuro di voler eliminare il modello aggiuntivo?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>Are you sure you want to proceed?
All elements built later using these elements will be deleted.</source>
        <translation>Sei sicuro di voler procedere?
Tutti gli elementi costruiti in seguito a partire da questi elementi saranno eliminati.</translation>
    </message>
    <message>
        <source>Press &quot;Identify&quot; beside a TAD, then double-click on the palate where it stands.</source>
        <translation>Premi &quot;Identifica&quot; accanto a un TAD, poi fai doppio clic sul palato dove si trova.</translation>
    </message>
    <message>
        <source>Press &quot;Identify&quot; beside a TAD, then double-click on its scan body or head on the arch.</source>
        <translation>Premi &quot;Identifica&quot; accanto a un TAD, poi fai doppio clic sul suo scan body o sulla sua testa sull&apos;arcata.</translation>
    </message>
    <message>
        <source>Patient&apos;s right</source>
        <translation>Destra del paziente</translation>
    </message>
    <message>
        <source>Patient&apos;s left</source>
        <translation>Sinistra del paziente</translation>
    </message>
    <message>
        <source>On the patient&apos;s right, as marked on the view.</source>
        <translation>Sul lato destro del paziente, come indicato nella vista.</translation>
    </message>
    <message>
        <source>On the patient&apos;s left, as marked on the view.</source>
        <translation>Sul lato sinistro del paziente, come indicato nella vista.</translation>
    </message>
    <message>
        <source>That point is on the patient&apos;s left, and this TAD goes on the patient&apos;s right: double-click on the right side of the palate, as marked on the view.</source>
        <translation>Quel punto è sul lato sinistro del paziente, mentre questo TAD va sul lato destro: fai doppio clic sul lato destro del palato, come indicato nella vista.</translation>
    </message>
    <message>
        <source>That point is on the patient&apos;s right, and this TAD goes on the patient&apos;s left: double-click on the left side of the palate, as marked on the view.</source>
        <translation>Quel punto è sul lato destro del paziente, mentre questo TAD va sul lato sinistro: fai doppio clic sul lato sinistro del palato, come indicato nella vista.</translation>
    </message>
    <message>
        <source>That pick is not on the arch model: double-click on the arch where the TAD is.</source>
        <translation>Il punto scelto non è sul modello dell&apos;arcata: fai doppio clic sull&apos;arcata dove si trova il TAD.</translation>
    </message>
    <message>
        <source>no scan body fits the scan there</source>
        <translation>in quel punto la scansione non corrisponde a nessuno scan body</translation>
    </message>
    <message>
        <source>no TAD head fits the scan there</source>
        <translation>in quel punto la scansione non corrisponde a nessuna testa di TAD</translation>
    </message>
    <message>
        <source>Double-click the flat top of a scan body, or tick &quot;Manual&quot; on the workflow page to place the TADs by hand.</source>
        <translation>Fai doppio clic sulla sommità piatta di uno scan body, oppure spunta &quot;Manuale&quot; nella pagina dei flussi di lavoro per posizionare i TAD a mano.</translation>
    </message>
    <message>
        <source>Double-click the head of a TAD, or tick &quot;Manual&quot; on the workflow page to place the TADs by hand.</source>
        <translation>Fai doppio clic sulla testa di un TAD, oppure spunta &quot;Manuale&quot; nella pagina dei flussi di lavoro per posizionare i TAD a mano.</translation>
    </message>
    <message>
        <source>No TAD was found there: %1.
%2</source>
        <translation>Nessun TAD trovato in quel punto: %1.
%2</translation>
    </message>
</context>
<context>
    <name>CmdTADSGuide</name>
    <message>
        <source>TADSGuide</source>
        <translation>Guida TAD</translation>
    </message>
    <message>
        <source>Clean selection?</source>
        <translation>Cancellare la selezione?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this selection?</source>
        <translation>Eliminare questa selezione?</translation>
    </message>
    <message>
        <source>Guide creation</source>
        <translation>Creazione della guida</translation>
    </message>
    <message>
        <source>The undercut-free model of the working arch is missing.</source>
        <translation>Manca il modello senza sottosquadri dell&apos;arcata di lavoro.</translation>
    </message>
    <message>
        <source>The guide could not be built</source>
        <translation>Non è stato possibile costruire la guida</translation>
    </message>
    <message>
        <source>Paint the guide&apos;s bands first.</source>
        <translation>Dipingi prima le bande della guida.</translation>
    </message>
    <message>
        <source>Some parts of the guide were left out</source>
        <translation>Alcune parti della guida sono state tralasciate</translation>
    </message>
</context>
<context>
    <name>CmdTeethSegmentation</name>
    <message>
        <source>Teeth Segmenter</source>
        <translation>Segmentazione dei denti</translation>
    </message>
    <message>
        <source>Delete segmented tooth</source>
        <translation>Elimina il dente segmentato</translation>
    </message>
    <message>
        <source>Use this tooth</source>
        <translation>Usa questo dente</translation>
    </message>
    <message>
        <source>Use this tooth for the
brackets position analysis</source>
        <translation>Usa questo dente per
l&apos;analisi della posizione dei bracket</translation>
    </message>
    <message>
        <source>Edit tooth segmentation</source>
        <translation>Modifica la segmentazione del dente</translation>
    </message>
    <message>
        <source>Usage tip: Define the supporting teeth of the Digital Distalizer and proceed to segmentation.</source>
        <translation>Suggerimento: definisci i denti di appoggio del Digital Distalizer e procedi con la segmentazione.</translation>
    </message>
    <message>
        <source>Usage tip: Edit the teeth segmentation.</source>
        <translation>Suggerimento: modifica la segmentazione dei denti.</translation>
    </message>
    <message>
        <source>Usage tip: Start or edit teeth segmentation.</source>
        <translation>Suggerimento: avvia o modifica la segmentazione dei denti.</translation>
    </message>
    <message>
        <source>Remove this segmented tooth?</source>
        <translation>Rimuovere questo dente segmentato?</translation>
    </message>
    <message>
        <source>Segmentation completed.</source>
        <translation>Segmentazione completata.</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button click for define a point.</source>
        <translation>Suggerimento: doppio clic con il tasto sinistro del mouse per definire un punto.</translation>
    </message>
    <message>
        <source>Usage tip: Select a tool for segment or edit the identified teeth.</source>
        <translation>Suggerimento: seleziona uno strumento per segmentare o modificare i denti identificati.</translation>
    </message>
    <message>
        <source>Identifying tooth %1.%2</source>
        <translation>Identificazione del dente %1.%2</translation>
    </message>
    <message>
        <source>Upper arch bracket positioning </source>
        <translation>Posizionamento dei bracket dell&apos;arcata superiore </translation>
    </message>
    <message>
        <source>Lower arch bracket positioning </source>
        <translation>Posizionamento dei bracket dell&apos;arcata inferiore </translation>
    </message>
    <message>
        <source>Start segmentation</source>
        <translation>Avvia la segmentazione
dei denti</translation>
    </message>
    <message>
        <source>Stop segmentation</source>
        <translation>Ferma la segmentazione
dei denti</translation>
    </message>
    <message>
        <source>The buccal point lies inside the lingual one: pick the outer side of the tooth first.</source>
        <translation>Il punto vestibolare si trova all&apos;interno di quello linguale: scegli prima il lato esterno del dente.</translation>
    </message>
    <message>
        <source>Are you sure?
All elements built later using this element will be deleted.</source>
        <translation>Sei sicuro?
Tutti gli elementi costruiti in seguito con questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>The tooth %1 could not be identified.</source>
        <translation>Non è stato possibile identificare il dente %1.</translation>
    </message>
    <message>
        <source>Tooth %1, point 1 of 2: double-click its buccal side on the gum line,
where the crown meets the gum, half way along the tooth.</source>
        <translation>Dente %1, punto 1 di 2: doppio clic sul lato vestibolare sulla linea gengivale,
dove la corona incontra la gengiva, a metà del dente.</translation>
    </message>
    <message>
        <source>Tooth %1, point 2 of 2: double-click its lingual side on the gum line,
where the crown meets the gum, half way along the tooth.</source>
        <translation>Dente %1, punto 2 di 2: doppio clic sul lato linguale sulla linea gengivale,
dove la corona incontra la gengiva, a metà del dente.</translation>
    </message>
    <message>
        <source>Pick the buccal point and then the lingual point on the gum line, where the crown meets the gum, half way along the tooth, each in the view the step turns to (zoom in or turn the model where the gum line is hidden). Pick the tooth again, or skip it.</source>
        <translation>Scegli il punto vestibolare e poi quello linguale sulla linea gengivale, dove la corona incontra la gengiva, a metà del dente, ciascuno nella vista in cui il passo ruota il modello (ingrandisci o ruota il modello dove la linea gengivale è nascosta). Scegli di nuovo i punti del dente, oppure saltalo.</translation>
    </message>
    <message>
        <source>Segmentation ended without %1: segment these teeth in a new run, or leave them out.</source>
        <translation>Segmentazione terminata senza %1: segmenta questi denti in una nuova esecuzione, oppure lasciali fuori.</translation>
    </message>
    <message>
        <source>The tooth cut out at these points overlaps %1, segmented before: both points go on the gum line of %2 itself.</source>
        <translation>Il dente ritagliato in questi punti si sovrappone a %1, segmentato prima: entrambi i punti vanno sulla linea gengivale del dente %2 stesso.</translation>
    </message>
    <message>
        <source>The tooth cut out at these points lies across the midline from %1: both points go on the gum line of %1 itself.</source>
        <translation>Il dente ritagliato in questi punti si trova oltre la linea mediana rispetto a %1: entrambi i punti vanno sulla linea gengivale del dente %1 stesso.</translation>
    </message>
    <message>
        <source>The tooth cut out at these points lies beyond %1 along the arch, where %2 cannot stand: both points go on the gum line of %2 itself.</source>
        <translation>Il dente ritagliato in questi punti si trova oltre %1 lungo l&apos;arcata, dove %2 non può stare: entrambi i punti vanno sulla linea gengivale del dente %2 stesso.</translation>
    </message>
    <message>
        <source>Placing the brackets</source>
        <translation>Posizionamento dei bracket</translation>
    </message>
    <message>
        <source>Usage tip: Axis of tooth %1: drag the red arrow to move it toward the cheek or the tongue, the green one along the arch, the blue one along the tooth; drag the blue ring to turn it about its long axis, the red ring to tip it toward a neighbour, the green ring to tilt it toward the cheek or the tongue. The axis is drawn again when you leave the axis edit.</source>
        <translation>Suggerimento: Asse del dente %1: trascina la freccia rossa per spostarlo verso la guancia o la lingua, quella verde lungo l&apos;arcata, quella blu lungo il dente; trascina l&apos;anello blu per ruotarlo attorno al suo asse lungo, l&apos;anello rosso per inclinarlo verso un dente vicino, l&apos;anello verde per inclinarlo verso la guancia o la lingua. L&apos;asse viene ridisegnato quando esci dalla modifica dell&apos;asse.</translation>
    </message>
    <message>
        <source>Usage tip: Margin line of tooth %1: drag the red points over the arch onto the gum line; the line follows the surface through them, and the tooth is cut again along it when you leave the margin line edit.</source>
        <translation>Suggerimento: Linea marginale del dente %1: trascina i punti rossi sull&apos;arcata fino alla linea gengivale; la linea segue la superficie passando per essi, e il dente viene ritagliato lungo di essa quando esci dalla modifica della linea marginale.</translation>
    </message>
    <message>
        <source>Usage tip: Tooth %1: edit its axis or its margin line, or close the editor.</source>
        <translation>Suggerimento: Dente %1: modifica il suo asse o la sua linea marginale, oppure chiudi l&apos;editor.</translation>
    </message>
</context>
<context>
    <name>CmdTransferBite</name>
    <message>
        <source>Transfer Bite</source>
        <translation>Mascherina di trasferimento</translation>
    </message>
    <message>
        <source>Edit transfer bite?</source>
        <translation>Modificare la mascherina di trasferimento?</translation>
    </message>
    <message>
        <source>Are you sure you want to change the transfer bite?</source>
        <translation>Vuoi davvero modificare la mascherina di trasferimento?</translation>
    </message>
    <message>
        <source>Reset transfer bite?</source>
        <translation>Ripristinare la mascherina di trasferimento?</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the transfer bite?</source>
        <translation>Vuoi davvero ripristinare la mascherina di trasferimento?</translation>
    </message>
    <message>
        <source>Transfer bite reference plane</source>
        <translation>Piano di riferimento della mascherina di trasferimento</translation>
    </message>
    <message>
        <source>Do you want to use the occlusal plane instead of the local reference plane for constructing the bite transfer?</source>
        <translation>Vuoi usare il piano occlusale invece del piano di riferimento locale per costruire la mascherina di trasferimento?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>The transfer bite was not defined anew.</source>
        <translation>La mascherina di trasferimento non è stata ridefinita.</translation>
    </message>
    <message>
        <source>Change holes offset</source>
        <translation>Cambia l&apos;offset dei fori</translation>
    </message>
    <message>
        <source>Are you sure?</source>
        <translation>Sei sicuro?</translation>
    </message>
    <message>
        <source>The transfer bite cannot be built.</source>
        <translation>La mascherina di trasferimento non può essere costruita.</translation>
    </message>
    <message>
        <source>The arch has no transfer-bite definition.</source>
        <translation>L&apos;arcata non ha una definizione della mascherina di trasferimento.</translation>
    </message>
    <message>
        <source>The arch has no model with blocked undercuts.</source>
        <translation>L&apos;arcata non ha un modello con i sottosquadri bloccati.</translation>
    </message>
    <message>
        <source>Transfer bite
creation</source>
        <translation>Creazione della
mascherina di trasferimento</translation>
    </message>
    <message>
        <source>The transfer bite could not be built.</source>
        <translation>Non è stato possibile costruire la mascherina di trasferimento.</translation>
    </message>
    <message>
        <source>The construction returned no solid.</source>
        <translation>La costruzione non ha prodotto alcun solido.</translation>
    </message>
    <message>
        <source>Export model</source>
        <translation>Esporta il modello</translation>
    </message>
    <message>
        <source>The transfer bite was not exported.</source>
        <translation>La mascherina di trasferimento non è stata esportata.</translation>
    </message>
    <message>
        <source>The file %1 could not be written.</source>
        <translation>Non è stato possibile scrivere il file %1.</translation>
    </message>
    <message>
        <source>The transfer bite leaves out %1.</source>
        <translation>La mascherina di trasferimento esclude %1.</translation>
    </message>
    <message>
        <source>These teeth carry no bracket in the bite (not segmented, no bracket placed, or their bracket not used). Build the transfer bite anyway?</source>
        <translation>Questi denti non hanno bracket nella mascherina di trasferimento (non segmentati, senza bracket posizionato, o con il bracket non usato). Costruire comunque la mascherina di trasferimento?</translation>
    </message>
    <message>
        <source>Models exported:
%1</source>
        <translation>Modelli esportati:
%1</translation>
    </message>
</context>
<context>
    <name>CmdUnloadingAreas</name>
    <message>
        <source>Manual Unload Selection</source>
        <translation>Selezione manuale delle aree di scarico</translation>
    </message>
    <message>
        <source>Selection cancelled</source>
        <translation>Selezione annullata</translation>
    </message>
    <message>
        <source>Usage tip: Select areas with the left mouse button and the Shift key. De-select areas with the left mouse button and the Control key.</source>
        <translation>Suggerimento: selezionare le aree con il tasto sinistro del mouse e il tasto Maiusc. Deselezionare le aree con il tasto sinistro del mouse e il tasto Ctrl.</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button click for start the brush selection. Shift key pressed + Double left mouse button click for the brush de-selection.</source>
        <translation>Suggerimento: doppio clic con il tasto sinistro del mouse per iniziare la selezione con il pennello. Tasto Maiusc premuto + doppio clic con il tasto sinistro per deselezionare con il pennello.</translation>
    </message>
    <message>
        <source>Redefine unloading area?</source>
        <translation>Ridefinire l&apos;area di scarico?</translation>
    </message>
    <message>
        <source>Unloading areas creation</source>
        <translation>Creazione delle aree di scarico</translation>
    </message>
    <message>
        <source>The unloading areas could not be built</source>
        <translation>Non è stato possibile costruire le aree di scarico</translation>
    </message>
    <message>
        <source>Are you sure to redefine the area selection?
All elements built later using this element will be deleted.</source>
        <translation>Sei sicuro di voler ridefinire la selezione dell&apos;area?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
</context>
<context>
    <name>CmdUnloadingBars</name>
    <message>
        <source>Upper unloading bars</source>
        <translation>Barre di scarico superiori</translation>
    </message>
    <message>
        <source>Lower unloading bars</source>
        <translation>Barre di scarico inferiori</translation>
    </message>
    <message>
        <source>Define the initial bar&apos;s start and end point</source>
        <translation>Definisci il punto iniziale e il punto finale della barra</translation>
    </message>
    <message>
        <source>Usage tip: Double left mouse button click for define start and end of the bar.</source>
        <translation>Suggerimento: doppio clic con il tasto sinistro del mouse per definire inizio e fine della barra.</translation>
    </message>
    <message>
        <source>Edit the bar by moving manipulators, adding or removing segments, inserting or
removing curve points with shift and double-clicking the position handler</source>
        <translation>Modifica la barra spostando i manipolatori, aggiungendo o rimuovendo segmenti, inserendo o
rimuovendo punti della curva con Maiusc e doppio clic sul manipolatore di posizione</translation>
    </message>
    <message>
        <source>Edit the bar?</source>
        <translation>Modificare la barra?</translation>
    </message>
    <message>
        <source>Are you sure?
All previously evaluated internal models will be deleted!</source>
        <translation>Sei sicuro?
Tutti i modelli interni calcolati in precedenza saranno eliminati!</translation>
    </message>
    <message>
        <source>Remove this bar?</source>
        <translation>Rimuovere questa barra?</translation>
    </message>
    <message>
        <source>Are you sure to delete this element?</source>
        <translation>Eliminare questo elemento?</translation>
    </message>
    <message>
        <source>Prepare internal models</source>
        <translation>Preparazione dei modelli interni</translation>
    </message>
    <message>
        <source>No internal model could be built from the arches.</source>
        <translation>Non è stato possibile costruire alcun modello interno dalle arcate.</translation>
    </message>
    <message>
        <source>Some internal models were left out</source>
        <translation>Alcuni modelli interni sono stati tralasciati</translation>
    </message>
    <message>
        <source>Usage tip: Choose Left bar or Right bar to draw a new bar or to edit it.</source>
        <translation>Suggerimento: scegli Barra sinistra o Barra destra per disegnare una nuova barra o per modificarla.</translation>
    </message>
    <message>
        <source>Usage tip: Edit the bar moving the handles, adding or removing segments.</source>
        <translation>Suggerimento: modifica la barra spostando i manipolatori, aggiungendo o rimuovendo segmenti.</translation>
    </message>
    <message>
        <source>That point is not on the upper arch, where this bar is drawn.</source>
        <translation>Quel punto non è sull&apos;arcata superiore, dove si disegna questa barra.</translation>
    </message>
    <message>
        <source>That point is not on the lower arch, where this bar is drawn.</source>
        <translation>Quel punto non è sull&apos;arcata inferiore, dove si disegna questa barra.</translation>
    </message>
</context>
<context>
    <name>CmdWizardChoice</name>
    <message>
        <source>Change TADs modeling workflow?</source>
        <translation>Cambiare il flusso di modellazione dei TAD?</translation>
    </message>
    <message>
        <source>Are you sure to change the TADs modeling workflow?
Many elements already build using this element will be deleted.</source>
        <translation>Sei sicuro di voler cambiare il flusso di modellazione dei TAD?
Molti elementi già costruiti a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>Wizard</source>
        <translation>Procedura guidata</translation>
    </message>
    <message>
        <source>Usage tip: Choose the workflow for the model with &quot;Choose Workflow&quot;.</source>
        <translation>Suggerimento: scegli il flusso di lavoro per il modello con &quot;Scegli flusso di lavoro&quot;.</translation>
    </message>
    <message>
        <source>Usage tip: Define the modeling type and import arch or faces models.</source>
        <translation>Suggerimento: definisci il tipo di modellazione e importa i modelli delle arcate o del viso.</translation>
    </message>
    <message>
        <source>Usage tip: Press Next to go on with the workflow.</source>
        <translation>Suggerimento: premi Avanti per proseguire con il flusso di lavoro.</translation>
    </message>
    <message>
        <source>Usage tip: The models are in place. Save the project to keep them.</source>
        <translation>Suggerimento: i modelli sono al loro posto. Salva il progetto per conservarli.</translation>
    </message>
    <message>
        <source>Usage tip: Import the face model.</source>
        <translation>Suggerimento: importa il modello del viso.</translation>
    </message>
    <message>
        <source>Usage tip: Import the upper and the lower arch models.</source>
        <translation>Suggerimento: importa i modelli dell&apos;arcata superiore e dell&apos;arcata inferiore.</translation>
    </message>
    <message>
        <source>Usage tip: Import the lower arch model.</source>
        <translation>Suggerimento: importa il modello dell&apos;arcata inferiore.</translation>
    </message>
    <message>
        <source>Usage tip: Import the upper arch model.</source>
        <translation>Suggerimento: importa il modello dell&apos;arcata superiore.</translation>
    </message>
    <message>
        <source>Usage tip: Import the upper or the lower arch model.</source>
        <translation>Suggerimento: importa il modello dell&apos;arcata superiore o dell&apos;arcata inferiore.</translation>
    </message>
    <message>
        <source>Please select
a workflow</source>
        <translation>Seleziona
un flusso di lavoro</translation>
    </message>
    <message>
        <source>Click here to get detailed information about this product</source>
        <translation>Fai clic qui per informazioni dettagliate su questo prodotto</translation>
    </message>
    <message>
        <source>Choose
Workflow</source>
        <translation>Scegli flusso
di lavoro</translation>
    </message>
    <message>
        <source>Change
Workflow</source>
        <translation>Cambia flusso
di lavoro</translation>
    </message>
    <message>
        <source>Redefine element?</source>
        <translation>Ridefinire l&apos;elemento?</translation>
    </message>
    <message>
        <source>Open upper arch model</source>
        <translation>Apri il modello dell&apos;arcata superiore</translation>
    </message>
    <message>
        <source>Open lower arch model</source>
        <translation>Apri il modello dell&apos;arcata inferiore</translation>
    </message>
    <message>
        <source>Open face model</source>
        <translation>Apri il modello del viso</translation>
    </message>
    <message>
        <source>Model files (*.stl *.ply *.obj *.off)</source>
        <translation>File di modello (*.stl *.ply *.obj *.off)</translation>
    </message>
    <message>
        <source>Importing
model</source>
        <translation>Importazione
del modello</translation>
    </message>
    <message>
        <source>Import model</source>
        <translation>Importa modello</translation>
    </message>
    <message>
        <source>Multiple components detected.
The smallest ones will be displayed as additional model.</source>
        <translation>Rilevati più componenti.
I più piccoli saranno visualizzati come modello aggiuntivo.</translation>
    </message>
    <message>
        <source>Multiple components detected</source>
        <translation>Rilevati più componenti</translation>
    </message>
    <message>
        <source>Change modeling workflow?</source>
        <translation>Cambiare il flusso di modellazione?</translation>
    </message>
    <message>
        <source>Are you sure to change the modeling workflow?
Many elements already build using this element will be deleted.</source>
        <translation>Sei sicuro di voler cambiare il flusso di modellazione?
Molti elementi già costruiti a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>Choose a workflow first: the models are imported for it</source>
        <translation>Scegli prima un flusso di lavoro: i modelli vengono importati per quello</translation>
    </message>
    <message>
        <source>The upper arch is already defined. Are you sure to redefine this element?
All elements built later using this element will be deleted.</source>
        <translation>L&apos;arcata superiore è già definita. Sei sicuro di voler ridefinire questo elemento?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>The lower arch is already defined. Are you sure to redefine this element?
All elements built later using this element will be deleted.</source>
        <translation>L&apos;arcata inferiore è già definita. Sei sicuro di voler ridefinire questo elemento?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>The face model is already defined. Are you sure to redefine this element?
All elements built later using this element will be deleted.</source>
        <translation>Il modello del viso è già definito. Sei sicuro di voler ridefinire questo elemento?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>Use the open scan as the lower arch?</source>
        <translation>Usare la scansione aperta come arcata inferiore?</translation>
    </message>
    <message>
        <source>The open scan is the upper arch, and this workflow works on the lower arch.
Press Ok if it is the lower arch: it becomes the lower arch and nothing is imported again.
Press Cancel to keep it as the upper arch and import the lower arch.</source>
        <translation>La scansione aperta è l&apos;arcata superiore e questo flusso di lavoro lavora sull&apos;arcata inferiore.
Premi Ok se è l&apos;arcata inferiore: diventa l&apos;arcata inferiore e non si importa nulla di nuovo.
Premi Annulla per tenerla come arcata superiore e importare l&apos;arcata inferiore.</translation>
    </message>
    <message>
        <source>Use the open scan as the upper arch?</source>
        <translation>Usare la scansione aperta come arcata superiore?</translation>
    </message>
    <message>
        <source>The open scan is the lower arch, and this workflow works on the upper arch.
Press Ok if it is the upper arch: it becomes the upper arch and nothing is imported again.
Press Cancel to keep it as the lower arch and import the upper arch.</source>
        <translation>La scansione aperta è l&apos;arcata inferiore e questo flusso di lavoro lavora sull&apos;arcata superiore.
Premi Ok se è l&apos;arcata superiore: diventa l&apos;arcata superiore e non si importa nulla di nuovo.
Premi Annulla per tenerla come arcata inferiore e importare l&apos;arcata superiore.</translation>
    </message>
</context>
<context>
    <name>Command</name>
    <message>
        <source>Not manifold model!
Please clean the model before use this tool</source>
        <translation>Modello non manifold!
Pulisci il modello prima di usare questo strumento</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuno</translation>
    </message>
    <message>
        <source>5 activations = 1mm</source>
        <translation>5 attivazioni = 1mm</translation>
    </message>
    <message>
        <source>4 activations = 1mm</source>
        <translation>4 attivazioni = 1mm</translation>
    </message>
    <message>
        <source>The selected entity is locked!
This operation is not allowed</source>
        <translation>L&apos;entità selezionata è bloccata!
Questa operazione non è consentita</translation>
    </message>
    <message>
        <source>Change the design?</source>
        <translation>Modificare il progetto?</translation>
    </message>
    <message>
        <source>Later steps hold elements made on this step&apos;s design.
Are you sure?
All elements built later using this element will be deleted.</source>
        <translation>I passi successivi contengono elementi creati su questo progetto.
Procedere?
Tutti gli elementi costruiti in seguito a partire da questo elemento saranno eliminati.</translation>
    </message>
    <message>
        <source>No point was placed: the double click hit no model
(beside the arch, between two teeth, or on a see-through model, which takes no picks).</source>
        <translation>Nessun punto inserito: il doppio clic non ha colpito alcun modello
(accanto all&apos;arcata, tra due denti o su un modello trasparente, che non si seleziona).</translation>
    </message>
    <message>
        <source>Exported files:
%1
(in %2)</source>
        <translation>File esportati:
%1
(in %2)</translation>
    </message>
    <message>
        <source>No models to export</source>
        <translation>Nessun modello da esportare</translation>
    </message>
    <message>
        <source>These files could not be written:
%1</source>
        <translation>Non è stato possibile scrivere questi file:
%1</translation>
    </message>
</context>
<context>
    <name>CustomOpenGLScene</name>
    <message>
        <source>No Objects found</source>
        <translation>Nessun oggetto trovato</translation>
    </message>
    <message>
        <source>Pick a point on a shell
as new rotation center</source>
        <translation>Scegli un punto su una superficie
come nuovo centro di rotazione</translation>
    </message>
</context>
<context>
    <name>DistalizerExport</name>
    <message>
        <source>A distalizer side could not be joined to its jig.</source>
        <translation>Non è stato possibile unire un lato del distalizzatore alla sua dima.</translation>
    </message>
    <message>
        <source>A distalizer side could not be cut by the arch.</source>
        <translation>Non è stato possibile tagliare un lato del distalizzatore con l&apos;arcata.</translation>
    </message>
    <message>
        <source>No upper arch: the distalizer parts are not seated on it.</source>
        <translation>Nessuna arcata superiore: le parti del distalizzatore non vi sono adattate.</translation>
    </message>
    <message>
        <source>The retention holes could not be cut into a distalizer side.</source>
        <translation>Non è stato possibile ricavare i fori di ritenzione in un lato del distalizzatore.</translation>
    </message>
    <message>
        <source>The molar parts could not be taken from the bands.</source>
        <translation>Non è stato possibile sottrarre le parti molari dalle bande.</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>Stop</source>
        <translation>Interrompi</translation>
    </message>
    <message>
        <source>Downloading updates</source>
        <translation>Download degli aggiornamenti</translation>
    </message>
    <message>
        <source>Time remaining</source>
        <translation>Tempo rimanente</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>sconosciuto</translation>
    </message>
    <message>
        <source>of</source>
        <translation>di</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 byte</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>about %1 hours</source>
        <translation>circa %1 ore</translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation>1 minuto</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 minuti</translation>
    </message>
    <message>
        <source>1 second</source>
        <translation>1 secondo</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 secondi</translation>
    </message>
    <message>
        <source>Automatic Update</source>
        <translation>Aggiornamento automatico</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download? This is a mandatory update, exiting now will close the application</source>
        <translation>Vuoi davvero annullare il download? Questo aggiornamento è obbligatorio: uscendo ora l&apos;applicazione verrà chiusa</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download?</source>
        <translation>Vuoi davvero annullare il download?</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Download complete!</source>
        <translation>Download completato!</translation>
    </message>
    <message>
        <source>The installer will open separately</source>
        <translation>Il programma di installazione si aprirà separatamente</translation>
    </message>
    <message>
        <source>Click &quot;OK&quot; to begin installing the update</source>
        <translation>Fai clic su &quot;OK&quot; per iniziare l&apos;installazione dell&apos;aggiornamento</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application.This is a mandatory update, exiting now will close the application</source>
        <translation>Per installare l&apos;aggiornamento potrebbe essere necessario chiudere l&apos;applicazione. Questo aggiornamento è obbligatorio: uscendo ora l&apos;applicazione verrà chiusa</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application.</source>
        <translation>Per installare l&apos;aggiornamento potrebbe essere necessario chiudere l&apos;applicazione.</translation>
    </message>
    <message>
        <source>Click the &quot;Open&quot; button to apply the update</source>
        <translation>Fai clic sul pulsante &quot;Apri&quot; per applicare l&apos;aggiornamento</translation>
    </message>
    <message>
        <source>The downloaded file is corrupted!</source>
        <translation>Il file scaricato è danneggiato!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>Cannot find downloaded update!</source>
        <translation>Impossibile trovare l&apos;aggiornamento scaricato!</translation>
    </message>
    <message>
        <source>Time remaining: 0 minutes</source>
        <translation>Tempo rimanente: 0 minuti</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>The download did not complete: %1.</source>
        <translation>Il download non si è concluso: %1.</translation>
    </message>
</context>
<context>
    <name>EntitySelector</name>
    <message>
        <source>Group</source>
        <translation>Gruppo</translation>
    </message>
</context>
<context>
    <name>FaceMask</name>
    <message>
        <source>A support outline has no border.</source>
        <translation>Un profilo di supporto non ha bordo.</translation>
    </message>
    <message>
        <source>The sensor slot could not be cut.</source>
        <translation>Non è stato possibile ricavare la sede del sensore.</translation>
    </message>
    <message>
        <source>The front support could not be joined to its pad.</source>
        <translation>Non è stato possibile unire il supporto frontale al suo cuscinetto.</translation>
    </message>
    <message>
        <source>The chin support could not be joined to its pad.</source>
        <translation>Non è stato possibile unire il supporto del mento al suo cuscinetto.</translation>
    </message>
    <message>
        <source>The chin holer could not be cut.</source>
        <translation>Non è stato possibile ricavare il foro del mento.</translation>
    </message>
    <message>
        <source>The face scan is not a manifold surface, even repaired.</source>
        <translation>La scansione del viso non è una superficie manifold, nemmeno dopo la riparazione.</translation>
    </message>
    <message>
        <source>The face scan could not be cut to the mask.</source>
        <translation>Non è stato possibile tagliare la scansione del viso sulla maschera.</translation>
    </message>
    <message>
        <source>The face or a part of the mask is missing.</source>
        <translation>Manca il viso o una parte della maschera.</translation>
    </message>
    <message>
        <source>The front support was not built.</source>
        <translation>Il supporto frontale non è stato costruito.</translation>
    </message>
    <message>
        <source>The chin support was not built.</source>
        <translation>Il supporto del mento non è stato costruito.</translation>
    </message>
    <message>
        <source>The face support was not built.</source>
        <translation>Il supporto del viso non è stato costruito.</translation>
    </message>
</context>
<context>
    <name>FrameworkBuilders</name>
    <message>
        <source>The working arch is missing: the bands could not be made</source>
        <translation>Manca l&apos;arcata di lavoro: non è stato possibile costruire le bande</translation>
    </message>
    <message>
        <source>No framework could be made from the band areas</source>
        <translation>Non è stato possibile costruire una struttura dalle aree delle bande</translation>
    </message>
    <message>
        <source>The framework is not a closed solid</source>
        <translation>La struttura non è un solido chiuso</translation>
    </message>
    <message>
        <source>The supports are not a closed solid</source>
        <translation>I supporti non sono un solido chiuso</translation>
    </message>
    <message>
        <source>The supports of the expander connectors could not be joined</source>
        <translation>Non è stato possibile unire i supporti dei connettori dell&apos;espansore</translation>
    </message>
</context>
<context>
    <name>HelpOnScene</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Security checks disabled!</source>
        <translation>Controlli di sicurezza disattivati!</translation>
    </message>
    <message>
        <source>Undercuts correction disabled!</source>
        <translation>Correzione dei sottosquadri disattivata!</translation>
    </message>
</context>
<context>
    <name>K3158xxDDialog</name>
    <message>
        <source>Are you sure you want to design a structure using the K3158-xxD with grey key?</source>
        <translation>Sei sicuro di voler progettare una struttura con il K3158-xxD con chiave grigia?</translation>
    </message>
    <message>
        <source>Are you sure you want to design a structure using the K3282-xxD with grey key?</source>
        <translation>Sei sicuro di voler progettare una struttura con il K3282-xxD con chiave grigia?</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Attenzione!</translation>
    </message>
</context>
<context>
    <name>K5537DDialog</name>
    <message>
        <source>Please select the Mini Plenk
Self Expander configuration</source>
        <translation>Seleziona la configurazione del
Mini Plenk Self Expander</translation>
    </message>
    <message>
        <source>Monolateral
right</source>
        <translation>Monolaterale
destro</translation>
    </message>
    <message>
        <source>Bilateral</source>
        <translation>Bilaterale</translation>
    </message>
    <message>
        <source>Monolateral
left</source>
        <translation>Monolaterale
sinistro</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Sign in to your Pyrelle account</source>
        <translation>Accedi al tuo account Pyrelle</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Not defined</source>
        <translation>Non definito</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completato</translation>
    </message>
    <message>
        <source>Incompleted</source>
        <translation>Non completato</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Senza titolo</translation>
    </message>
    <message>
        <source>Vistrada Designer %1 - %2 %3</source>
        <translation>Vistrada Designer %1 - %2 %3</translation>
    </message>
    <message>
        <source>Please wait: the document is being saved</source>
        <translation>Attendere: salvataggio del documento in corso</translation>
    </message>
    <message>
        <source>All entities will be cleaned!
Are you sure?</source>
        <translation>Tutte le entità saranno eliminate!
Sei sicuro?</translation>
    </message>
    <message>
        <source>Warning! Unsaved document changes!</source>
        <translation>Attenzione! Modifiche al documento non salvate!</translation>
    </message>
    <message>
        <source>New document</source>
        <translation>Nuovo documento</translation>
    </message>
    <message>
        <source>Unsupported document</source>
        <translation>Documento non supportato</translation>
    </message>
    <message>
        <source>The selected document is not supported and cannot be opened.</source>
        <translation>Il documento selezionato non è supportato e non può essere aperto.</translation>
    </message>
    <message>
        <source>Open recent document</source>
        <translation>Apri documento recente</translation>
    </message>
    <message>
        <source>The selected document file is already open.</source>
        <translation>Il file del documento selezionato è già aperto.</translation>
    </message>
    <message>
        <source>The selected document file does not exist!</source>
        <translation>Il file del documento selezionato non esiste!</translation>
    </message>
    <message>
        <source>Remember to save your document</source>
        <translation>Ricorda di salvare il documento</translation>
    </message>
    <message>
        <source>Please complete the command before
try to close the application!</source>
        <translation>Completa il comando prima
di chiudere l&apos;applicazione!</translation>
    </message>
    <message>
        <source>Save document?</source>
        <translation>Salvare il documento?</translation>
    </message>
    <message>
        <source>Do you want to save the current document?</source>
        <translation>Vuoi salvare il documento corrente?</translation>
    </message>
    <message>
        <source>Exit from Vistrada Designer</source>
        <translation>Esci da Vistrada Designer</translation>
    </message>
    <message>
        <source>Are you sure?</source>
        <translation>Sei sicuro?</translation>
    </message>
    <message>
        <source>Loading model...</source>
        <translation>Caricamento del modello...</translation>
    </message>
    <message>
        <source>Open model</source>
        <translation>Apri modello</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>New project</source>
        <translation>Nuovo progetto</translation>
    </message>
    <message>
        <source>Start a new project</source>
        <translation>Inizia un nuovo progetto</translation>
    </message>
    <message>
        <source>Open project...</source>
        <translation>Apri progetto...</translation>
    </message>
    <message>
        <source>Open an existing project file</source>
        <translation>Apri un file di progetto esistente</translation>
    </message>
    <message>
        <source>Open recent</source>
        <translation>Apri recenti</translation>
    </message>
    <message>
        <source>Save project...</source>
        <translation>Salva progetto...</translation>
    </message>
    <message>
        <source>Save the project file</source>
        <translation>Salva il file di progetto</translation>
    </message>
    <message>
        <source>Save project as...</source>
        <translation>Salva progetto come...</translation>
    </message>
    <message>
        <source>Save the project as file</source>
        <translation>Salva il progetto in un file</translation>
    </message>
    <message>
        <source>Quit Vistrada Designer</source>
        <translation>Esci da Vistrada Designer</translation>
    </message>
    <message>
        <source>Quit the Vistrada Designer application</source>
        <translation>Chiudi l&apos;applicazione Vistrada Designer</translation>
    </message>
    <message>
        <source>Fit All</source>
        <translation>Adatta tutto</translation>
    </message>
    <message>
        <source>Fit all
%1</source>
        <translation>Adatta tutto
%1</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>Frontale</translation>
    </message>
    <message>
        <source>Front view
%1</source>
        <translation>Vista frontale
%1</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Posteriore</translation>
    </message>
    <message>
        <source>Back view
%1</source>
        <translation>Vista posteriore
%1</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Sinistra</translation>
    </message>
    <message>
        <source>Left view
%1</source>
        <translation>Vista da sinistra
%1</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Destra</translation>
    </message>
    <message>
        <source>Right view
%1</source>
        <translation>Vista da destra
%1</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Alto</translation>
    </message>
    <message>
        <source>Top view
%1</source>
        <translation>Vista dall&apos;alto
%1</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Basso</translation>
    </message>
    <message>
        <source>Bottom view
%1</source>
        <translation>Vista dal basso
%1</translation>
    </message>
    <message>
        <source>Rotation center</source>
        <translation>Centro di rotazione</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Vista</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Space Mouse</source>
        <translation>Space Mouse</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Check Updates</source>
        <translation>Verifica aggiornamenti</translation>
    </message>
    <message>
        <source>Export operations log</source>
        <translation>Esporta il registro delle operazioni</translation>
    </message>
    <message>
        <source>SpaceMouse preferences</source>
        <translation>Preferenze SpaceMouse</translation>
    </message>
    <message>
        <source>The SpaceMouse is not connected or disabled.
Please connect a SpaceMouse and restart the application or activate it from preferences page.</source>
        <translation>Lo SpaceMouse non è collegato o è disattivato.
Collega uno SpaceMouse e riavvia l&apos;applicazione oppure attivalo dalla pagina delle preferenze.</translation>
    </message>
    <message>
        <source>ReImport Model</source>
        <translation>Reimporta modello</translation>
    </message>
    <message>
        <source>The selected model dont exist into the document and cannot be re-imported</source>
        <translation>Il modello selezionato non esiste nel documento e non può essere reimportato</translation>
    </message>
    <message>
        <source>Pyrelle notification</source>
        <translation>Notifica Pyrelle</translation>
    </message>
    <message>
        <source>The status of this order has been updated!

%1</source>
        <translation>Lo stato di questo ordine è stato aggiornato!

%1</translation>
    </message>
    <message>
        <source>This order has been rejected.

Please check the web portal for the reasons.

Would you like to unlock this project file so that you can apply the requested corrections?</source>
        <translation>Questo ordine è stato rifiutato.

Consulta il portale web per conoscerne i motivi.

Vuoi sbloccare questo file di progetto per poter applicare le correzioni richieste?</translation>
    </message>
    <message>
        <source>Project %1 %2</source>
        <translation>Progetto %1 %2</translation>
    </message>
    <message>
        <source>approved</source>
        <translation>approvato</translation>
    </message>
    <message>
        <source>changes request</source>
        <translation>richiesta di modifiche</translation>
    </message>
    <message>
        <source>Hi %1,</source>
        <translation>Ciao %1,</translation>
    </message>
    <message>
        <source>I inform you that I %1 your project %2.</source>
        <translation>Ti informo che %1 il tuo progetto %2.</translation>
    </message>
    <message>
        <source>approve</source>
        <translation>approvo</translation>
    </message>
    <message>
        <source>need changes on</source>
        <translation>richiedo modifiche per</translation>
    </message>
    <message>
        <source>Motivations</source>
        <translation>Motivazioni</translation>
    </message>
    <message>
        <source>Best Regards</source>
        <translation>Cordiali saluti</translation>
    </message>
    <message>
        <source>Plenk Self Expander Anatomico</source>
        <translation>Plenk Self Expander Anatomico</translation>
    </message>
    <message>
        <source>Mini Plenk Self Expander</source>
        <translation>Mini Plenk Self Expander</translation>
    </message>
    <message>
        <source>Prev</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Avanti</translation>
    </message>
    <message>
        <source>Send project confirmation
email to the designer</source>
        <translation>Invia al progettista l&apos;email
di conferma del progetto</translation>
    </message>
    <message>
        <source>Approve the project by sending an email to the designer</source>
        <translation>Approva il progetto inviando un&apos;email al progettista</translation>
    </message>
    <message>
        <source>Approve</source>
        <translation>Approva</translation>
    </message>
    <message>
        <source>Request design changes by sending an email to the designer</source>
        <translation>Richiedi modifiche al progetto inviando un&apos;email al progettista</translation>
    </message>
    <message>
        <source>Refuse</source>
        <translation>Rifiuta</translation>
    </message>
    <message>
        <source>Help Index</source>
        <translation>Indice della guida</translation>
    </message>
    <message>
        <source>Back to Editor</source>
        <translation>Torna all&apos;editor</translation>
    </message>
    <message>
        <source>Current Help text</source>
        <translation>Testo della guida corrente</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;meta charset=&quot;utf-8&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-size:13pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;Poppins&apos;;&quot;&gt;Specific help description connected with the video.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;meta charset=&quot;utf-8&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-size:13pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;Poppins&apos;;&quot;&gt;Descrizione specifica della guida collegata al video.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Project info</source>
        <translation>Informazioni sul progetto</translation>
    </message>
    <message>
        <source>Designed by:</source>
        <translation>Progettato da:</translation>
    </message>
    <message>
        <source>Expander model:</source>
        <translation>Modello di espansore:</translation>
    </message>
    <message>
        <source>Project status:</source>
        <translation>Stato del progetto:</translation>
    </message>
    <message>
        <source>Add a question annotation</source>
        <translation>Aggiungi un&apos;annotazione di domanda</translation>
    </message>
    <message>
        <source>Add
question</source>
        <translation>Aggiungi
domanda</translation>
    </message>
    <message>
        <source>Add a warning annotation</source>
        <translation>Aggiungi un&apos;annotazione di avviso</translation>
    </message>
    <message>
        <source>Add
warning</source>
        <translation>Aggiungi
avviso</translation>
    </message>
    <message>
        <source>Document annotations</source>
        <translation>Annotazioni del documento</translation>
    </message>
    <message>
        <source>Import an existent annotations file and
replace the current annotations</source>
        <translation>Importa un file di annotazioni esistente e
sostituisci le annotazioni correnti</translation>
    </message>
    <message>
        <source>Import
annotations</source>
        <translation>Importa
annotazioni</translation>
    </message>
    <message>
        <source>Export the annotations file</source>
        <translation>Esporta il file delle annotazioni</translation>
    </message>
    <message>
        <source>Export
Annotations</source>
        <translation>Esporta
annotazioni</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>Etichetta</translation>
    </message>
    <message>
        <source>Insert here your annotation</source>
        <translation>Inserisci qui la tua annotazione</translation>
    </message>
    <message>
        <source>Mark annotation accepted</source>
        <translation>Segna l&apos;annotazione come accettata</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accetta</translation>
    </message>
    <message>
        <source>Mark annotation rejected</source>
        <translation>Segna l&apos;annotazione come rifiutata</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Rifiuta</translation>
    </message>
    <message>
        <source>Remove annotation</source>
        <translation>Rimuovi l&apos;annotazione</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>New annotation</source>
        <translation>Nuova annotazione</translation>
    </message>
    <message>
        <source>insert annotation title</source>
        <translation>inserisci il titolo dell&apos;annotazione</translation>
    </message>
    <message>
        <source>Confirm annotation</source>
        <translation>Conferma l&apos;annotazione</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Cancel annotation</source>
        <translation>Annulla l&apos;annotazione</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Close annotations editor</source>
        <translation>Chiudi l&apos;editor delle annotazioni</translation>
    </message>
    <message>
        <source>Edit
Indirect bonding</source>
        <translation>Modifica
bonding indiretto</translation>
    </message>
    <message>
        <source>Model Editor</source>
        <translation>Editor del modello</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Strumenti</translation>
    </message>
    <message>
        <source>Automatic cleaning
 and apply</source>
        <translation>Pulizia automatica
 e applica</translation>
    </message>
    <message>
        <source>Clean abnormal faces
and self-intersections</source>
        <translation>Pulisci le facce anomale
e le autointersezioni</translation>
    </message>
    <message>
        <source>Delete clusters of faces</source>
        <translation>Elimina cluster di facce</translation>
    </message>
    <message>
        <source>Manually select 
and delete faces</source>
        <translation>Seleziona manualmente 
ed elimina facce</translation>
    </message>
    <message>
        <source>Fill holes</source>
        <translation>Riempi i fori</translation>
    </message>
    <message>
        <source>Local smooth</source>
        <translation>Levigatura locale</translation>
    </message>
    <message>
        <source>Smooth boundaries</source>
        <translation>Leviga i bordi</translation>
    </message>
    <message>
        <source>Run model automatic cleanup:
- remove abnormal faces
- remove self-intersecting faces
- remove smaller clusters of faces
- fill all smaller holes
and exit from editor.</source>
        <translation>Esegue la pulizia automatica del modello:
- rimuove le facce anomale
- rimuove le facce autointersecanti
- rimuove i cluster di facce più piccoli
- riempie tutti i fori più piccoli
ed esce dall&apos;editor.</translation>
    </message>
    <message>
        <source>Remove abnormal and self-intersecting faces</source>
        <translation>Rimuovi le facce anomale e autointersecanti</translation>
    </message>
    <message>
        <source>Delete separated clusters of faces</source>
        <translation>Elimina i cluster di facce separati</translation>
    </message>
    <message>
        <source>Manually select and delete model faces</source>
        <translation>Seleziona manualmente ed elimina le facce del modello</translation>
    </message>
    <message>
        <source>Select and fill the holes on the model</source>
        <translation>Seleziona e riempi i fori del modello</translation>
    </message>
    <message>
        <source>Smooth the model locally</source>
        <translation>Leviga il modello localmente</translation>
    </message>
    <message>
        <source>Delete clusters</source>
        <translation>Elimina cluster</translation>
    </message>
    <message>
        <source>Select smaller
clusters</source>
        <translation>Seleziona i cluster
più piccoli</translation>
    </message>
    <message>
        <source>Deselect all
clusters</source>
        <translation>Deseleziona tutti
i cluster</translation>
    </message>
    <message>
        <source>Deselect largest
cluster</source>
        <translation>Deseleziona il cluster
più grande</translation>
    </message>
    <message>
        <source>Delete selected
clusters</source>
        <translation>Elimina i cluster
selezionati</translation>
    </message>
    <message>
        <source>Cancel
operation</source>
        <translation>Annulla
operazione</translation>
    </message>
    <message>
        <source>Select manually and
delete faces</source>
        <translation>Seleziona manualmente
ed elimina facce</translation>
    </message>
    <message>
        <source>Selection brush size</source>
        <translation>Dimensione del pennello di selezione</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinito</translation>
    </message>
    <message>
        <source>Selection mode</source>
        <translation>Modalità di selezione</translation>
    </message>
    <message>
        <source>Connected faces</source>
        <translation>Facce connesse</translation>
    </message>
    <message>
        <source>Near faces</source>
        <translation>Facce vicine</translation>
    </message>
    <message>
        <source>Clean
selection</source>
        <translation>Pulisci
selezione</translation>
    </message>
    <message>
        <source>Invert
selection</source>
        <translation>Inverti
selezione</translation>
    </message>
    <message>
        <source>Delete selected
faces</source>
        <translation>Elimina le facce
selezionate</translation>
    </message>
    <message>
        <source>Set the radius to default value</source>
        <translation>Imposta il raggio al valore predefinito</translation>
    </message>
    <message>
        <source>Set the radius to the first preferred value</source>
        <translation>Imposta il raggio al primo valore preferito</translation>
    </message>
    <message>
        <source>Set the radius to the second preferred value</source>
        <translation>Imposta il raggio al secondo valore preferito</translation>
    </message>
    <message>
        <source>Selects all interconnected faces
within the radius of the brush</source>
        <translation>Seleziona tutte le facce interconnesse
entro il raggio del pennello</translation>
    </message>
    <message>
        <source>Selects all faces within
the radius of the brush</source>
        <translation>Seleziona tutte le facce entro
il raggio del pennello</translation>
    </message>
    <message>
        <source>Holes navigator</source>
        <translation>Navigatore dei fori</translation>
    </message>
    <message>
        <source>←</source>
        <translation>←</translation>
    </message>
    <message>
        <source>→</source>
        <translation>→</translation>
    </message>
    <message>
        <source>Select all
holes</source>
        <translation>Seleziona tutti
i fori</translation>
    </message>
    <message>
        <source>Deselect all
holes</source>
        <translation>Deseleziona tutti
i fori</translation>
    </message>
    <message>
        <source>Deselect largest
hole</source>
        <translation>Deseleziona il foro
più grande</translation>
    </message>
    <message>
        <source>Fill selected
holes</source>
        <translation>Riempi i fori
selezionati</translation>
    </message>
    <message>
        <source>Zoom to the previous hole</source>
        <translation>Ingrandisci sul foro precedente</translation>
    </message>
    <message>
        <source>Zoom to the next hole</source>
        <translation>Ingrandisci sul foro successivo</translation>
    </message>
    <message>
        <source>Radius</source>
        <translation>Raggio</translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation>Intensità</translation>
    </message>
    <message>
        <source>Undo last
local change</source>
        <translation>Annulla l&apos;ultima
modifica locale</translation>
    </message>
    <message>
        <source>Redo last
local change</source>
        <translation>Ripeti l&apos;ultima
modifica locale</translation>
    </message>
    <message>
        <source>Confirm
operation</source>
        <translation>Conferma
operazione</translation>
    </message>
    <message>
        <source>Undo last
model change</source>
        <translation>Annulla l&apos;ultima
modifica</translation>
    </message>
    <message>
        <source>Redo last
model change</source>
        <translation>Ripeti l&apos;ultima
modifica</translation>
    </message>
    <message>
        <source>Apply
changes</source>
        <translation>Applica
modifiche</translation>
    </message>
    <message>
        <source>Accept
without changes</source>
        <translation>Accetta
senza modifiche</translation>
    </message>
    <message>
        <source>Accept the modified model
and exit from the model editor</source>
        <translation>Accetta il modello modificato
ed esci dall&apos;editor del modello</translation>
    </message>
    <message>
        <source>Discard the applied changes
and exit from the model editor</source>
        <translation>Scarta le modifiche applicate
ed esci dall&apos;editor del modello</translation>
    </message>
    <message>
        <source>Active arch model</source>
        <translation>Modello dell&apos;arcata attiva</translation>
    </message>
    <message>
        <source>Upper
arch</source>
        <translation>Arcata
superiore</translation>
    </message>
    <message>
        <source>Lower
arch</source>
        <translation>Arcata
inferiore</translation>
    </message>
    <message>
        <source>Show arches models</source>
        <translation>Mostra i modelli delle arcate</translation>
    </message>
    <message>
        <source>Editing tools</source>
        <translation>Strumenti di modifica</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Leviga</translation>
    </message>
    <message>
        <source>Add/Remove</source>
        <translation>Aggiungi/Rimuovi</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Ripeti</translation>
    </message>
    <message>
        <source>Edit
left tube</source>
        <translation>Modifica
tubo sinistro</translation>
    </message>
    <message>
        <source>Edit
right tube</source>
        <translation>Modifica
tubo destro</translation>
    </message>
    <message>
        <source>Export models</source>
        <translation>Esporta i modelli</translation>
    </message>
    <message>
        <source>Show as preview mode</source>
        <translation>Mostra in modalità anteprima</translation>
    </message>
    <message>
        <source>Apply changes</source>
        <translation>Applica
le modifiche</translation>
    </message>
    <message>
        <source>Cancel changes</source>
        <translation>Annulla
le modifiche</translation>
    </message>
    <message>
        <source>Measure type</source>
        <translation>Tipo di misura</translation>
    </message>
    <message>
        <source>Distance between 2 points</source>
        <translation>Distanza tra 2 punti</translation>
    </message>
    <message>
        <source>Orthogonal distance from model</source>
        <translation>Distanza ortogonale dal modello</translation>
    </message>
    <message>
        <source>Vertical distance from model</source>
        <translation>Distanza verticale dal modello</translation>
    </message>
    <message>
        <source>Angle formed by 3 points</source>
        <translation>Angolo formato da 3 punti</translation>
    </message>
    <message>
        <source>Distance:</source>
        <translation>Distanza:</translation>
    </message>
    <message>
        <source>Angle:</source>
        <translation>Angolo:</translation>
    </message>
    <message>
        <source>Reset pick</source>
        <translation>Azzera la scelta</translation>
    </message>
    <message>
        <source>Close tool</source>
        <translation>Chiudi lo strumento</translation>
    </message>
    <message>
        <source>Orient with
refs points</source>
        <translation>Orienta con i
punti di riferimento</translation>
    </message>
    <message>
        <source>Reset
orientation</source>
        <translation>Azzera
orientamento</translation>
    </message>
    <message>
        <source>Movements</source>
        <translation>Movimenti</translation>
    </message>
    <message>
        <source>Transversal</source>
        <translation>Trasversale</translation>
    </message>
    <message>
        <source>Longitudinal</source>
        <translation>Longitudinale</translation>
    </message>
    <message>
        <source>Sagittal</source>
        <translation>Sagittale</translation>
    </message>
    <message>
        <source>Reset position</source>
        <translation>Azzera la posizione</translation>
    </message>
    <message>
        <source>Redefine orientation</source>
        <translation>Ridefinisci l&apos;orientamento</translation>
    </message>
    <message>
        <source>Teeth selector</source>
        <translation>Selettore dei denti</translation>
    </message>
    <message>
        <source>Start teeth&apos;s
segmentation</source>
        <translation>Avvia la segmentazione
dei denti</translation>
    </message>
    <message>
        <source>Start or stop identification process</source>
        <translation>Avvia o ferma il processo di identificazione</translation>
    </message>
    <message>
        <source>Back to previous</source>
        <translation>Torna al
precedente</translation>
    </message>
    <message>
        <source>Skip back to a previous undefined tooth</source>
        <translation>Torna a un dente precedente non definito</translation>
    </message>
    <message>
        <source>Skip to next tooth</source>
        <translation>Passa al dente
successivo</translation>
    </message>
    <message>
        <source>Skip tooth as absent or unused</source>
        <translation>Salta il dente come assente o non usato</translation>
    </message>
    <message>
        <source>Edit axis
definition</source>
        <translation>Modifica
l&apos;asse</translation>
    </message>
    <message>
        <source>Edit
margin line</source>
        <translation>Modifica la
linea marginale</translation>
    </message>
    <message>
        <source>Close editor</source>
        <translation>Chiudi l&apos;editor</translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation>Salva le modifiche</translation>
    </message>
    <message>
        <source>Back to annotations</source>
        <translation>Torna alle annotazioni</translation>
    </message>
    <message>
        <source>Maxillary import</source>
        <translation>Importazione mascellare</translation>
    </message>
    <message>
        <source>Edit model</source>
        <translation>Modifica modello</translation>
    </message>
    <message>
        <source>Mandibular import</source>
        <translation>Importazione mandibolare</translation>
    </message>
    <message>
        <source>Face Import</source>
        <translation>Importazione viso</translation>
    </message>
    <message>
        <source>Working arch</source>
        <translation>Arcata di lavoro</translation>
    </message>
    <message>
        <source>Maxillary</source>
        <translation>Mascellare</translation>
    </message>
    <message>
        <source>Mandibular</source>
        <translation>Mandibolare</translation>
    </message>
    <message>
        <source>Click here to get detailed information about this product</source>
        <translation>Fai clic qui per informazioni dettagliate su questo prodotto</translation>
    </message>
    <message>
        <source>Change
Workflow</source>
        <translation>Cambia flusso
di lavoro</translation>
    </message>
    <message>
        <source>TOOTH BORNE</source>
        <translation>AD APPOGGIO DENTALE</translation>
    </message>
    <message>
        <source>4 ARMS</source>
        <translation>4 BRACCI</translation>
    </message>
    <message>
        <source>2 ARMS</source>
        <translation>2 BRACCI</translation>
    </message>
    <message>
        <source>DISTALIZERS</source>
        <translation>DISTALIZZATORI</translation>
    </message>
    <message>
        <source>TAD SUPPORTED</source>
        <translation>SU TAD</translation>
    </message>
    <message>
        <source>EXPANDERS</source>
        <translation>ESPANSORI</translation>
    </message>
    <message>
        <source>ADDITIONAL MODULES</source>
        <translation>MODULI AGGIUNTIVI</translation>
    </message>
    <message>
        <source>Scan body</source>
        <translation>Scan body</translation>
    </message>
    <message>
        <source>The upper model contain the Scan Body features</source>
        <translation>Il modello superiore contiene gli scan body</translation>
    </message>
    <message>
        <source>TAD head</source>
        <translation>Testa del TAD</translation>
    </message>
    <message>
        <source>The upper model contain the heads of the TADs features</source>
        <translation>Il modello superiore contiene le teste dei TAD</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuale</translation>
    </message>
    <message>
        <source>Manual positioning without feature identification</source>
        <translation>Posizionamento manuale senza identificazione degli elementi</translation>
    </message>
    <message>
        <source>K2923-00</source>
        <translation>K2923-00</translation>
    </message>
    <message>
        <source>K2911-01</source>
        <translation>K2911-01</translation>
    </message>
    <message>
        <source>Mini Plenk
Self Expander</source>
        <translation>Mini Plenk
Self Expander</translation>
    </message>
    <message>
        <source>PARLO
K3282-xxD</source>
        <translation>PARLO
K3282-xxD</translation>
    </message>
    <message>
        <source>K4465-xxD</source>
        <translation>K4465-xxD</translation>
    </message>
    <message>
        <source>K3282-xxD
K4465-xxD</source>
        <translation>K3282-xxD
K4465-xxD</translation>
    </message>
    <message>
        <source>K2911-01
K2923-00</source>
        <translation>K2911-01
K2923-00</translation>
    </message>
    <message>
        <source>Face
Mask</source>
        <translation>Maschera
facciale</translation>
    </message>
    <message>
        <source>Indirect
Bonding</source>
        <translation>Bonding
indiretto</translation>
    </message>
    <message>
        <source>Bracket
Tray</source>
        <translation>Bracket
tray</translation>
    </message>
    <message>
        <source>Digital
Distalizer</source>
        <translation>Digital
Distalizer</translation>
    </message>
    <message>
        <source>ORDER DETAILS SUMMARY</source>
        <translation>RIEPILOGO DELL&apos;ORDINE</translation>
    </message>
    <message>
        <source>Project type</source>
        <translation>Tipo di progetto</translation>
    </message>
    <message>
        <source>Project Name</source>
        <translation>Nome del progetto</translation>
    </message>
    <message>
        <source>Tubes</source>
        <translation>Tubi</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configurazione</translation>
    </message>
    <message>
        <source>PRICE</source>
        <translation>PREZZO</translation>
    </message>
    <message>
        <source>Submit order</source>
        <translation>Invia ordine</translation>
    </message>
    <message>
        <source>Pyrelle Order status</source>
        <translation>Stato dell&apos;ordine Pyrelle</translation>
    </message>
    <message>
        <source>Order ID</source>
        <translation>ID ordine</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Anterior right</source>
        <translation>Anteriore destro</translation>
    </message>
    <message>
        <source>Anterior left</source>
        <translation>Anteriore sinistro</translation>
    </message>
    <message>
        <source>Posterior right</source>
        <translation>Posteriore destro</translation>
    </message>
    <message>
        <source>Posterior left</source>
        <translation>Posteriore sinistro</translation>
    </message>
    <message>
        <source>Right
side</source>
        <translation>Lato
destro</translation>
    </message>
    <message>
        <source>Left
side</source>
        <translation>Lato
sinistro</translation>
    </message>
    <message>
        <source>Optional right</source>
        <translation>Opzionale destro</translation>
    </message>
    <message>
        <source>Optional left</source>
        <translation>Opzionale sinistro</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Sposta</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>Capovolgi</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Converti</translation>
    </message>
    <message>
        <source>Move and orient the hook</source>
        <translation>Sposta e orienta il gancio</translation>
    </message>
    <message>
        <source>Flip the hook</source>
        <translation>Capovolgi il gancio</translation>
    </message>
    <message>
        <source>Remove the hook</source>
        <translation>Rimuovi il gancio</translation>
    </message>
    <message>
        <source>Convert the hook as additional arm</source>
        <translation>Converti il gancio in braccio aggiuntivo</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>K3158</source>
        <translation>K3158</translation>
    </message>
    <message>
        <source>Diameter</source>
        <translation>Diametro</translation>
    </message>
    <message>
        <source>Distance from model</source>
        <translation>Distanza dal modello</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Additional arms</source>
        <translation>Bracci aggiuntivi</translation>
    </message>
    <message>
        <source>Add
linear
arm</source>
        <translation>Aggiungi
braccio
lineare</translation>
    </message>
    <message>
        <source>Add
conformed
arm</source>
        <translation>Aggiungi
braccio
conformato</translation>
    </message>
    <message>
        <source>Add
short
arm</source>
        <translation>Aggiungi
braccio
corto</translation>
    </message>
    <message>
        <source>Remove arm</source>
        <translation>Rimuovi il braccio</translation>
    </message>
    <message>
        <source>Arm diameter</source>
        <translation>Diametro del braccio</translation>
    </message>
    <message>
        <source>Append
segment</source>
        <translation>Aggiungi
segmento</translation>
    </message>
    <message>
        <source>Remove
last segment</source>
        <translation>Rimuovi
ultimo segmento</translation>
    </message>
    <message>
        <source>Delaire hooks</source>
        <translation>Ganci di Delaire</translation>
    </message>
    <message>
        <source>Add or redefine hook</source>
        <translation>Aggiungi o ridefinisci il gancio</translation>
    </message>
    <message>
        <source>Left hook</source>
        <translation>Gancio sinistro</translation>
    </message>
    <message>
        <source>Right hook</source>
        <translation>Gancio destro</translation>
    </message>
    <message>
        <source>Framework preview</source>
        <translation>Anteprima della struttura</translation>
    </message>
    <message>
        <source>.018&quot;</source>
        <translation>.018&quot;</translation>
    </message>
    <message>
        <source>R3126-91</source>
        <translation>R3126-91</translation>
    </message>
    <message>
        <source>.022&quot;</source>
        <translation>.022&quot;</translation>
    </message>
    <message>
        <source>R3105-91</source>
        <translation>R3105-91</translation>
    </message>
    <message>
        <source>R3081-91</source>
        <translation>R3081-91</translation>
    </message>
    <message>
        <source>R3064-91</source>
        <translation>R3064-91</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Roth</source>
        <translation>Roth</translation>
    </message>
    <message>
        <source>Incisal</source>
        <translation>Incisale</translation>
    </message>
    <message>
        <source>Mesial</source>
        <translation>Mesiale</translation>
    </message>
    <message>
        <source>Distal</source>
        <translation>Distale</translation>
    </message>
    <message>
        <source>Marginal</source>
        <translation>Marginale</translation>
    </message>
    <message>
        <source>Tip -</source>
        <translation>Tip -</translation>
    </message>
    <message>
        <source>Tip +</source>
        <translation>Tip +</translation>
    </message>
    <message>
        <source>Torque -</source>
        <translation>Torque -</translation>
    </message>
    <message>
        <source>Torque +</source>
        <translation>Torque +</translation>
    </message>
    <message>
        <source>Rot -</source>
        <translation>Rot -</translation>
    </message>
    <message>
        <source>Rot +</source>
        <translation>Rot +</translation>
    </message>
    <message>
        <source>Export
Brackets tray</source>
        <translation>Esporta
bracket tray</translation>
    </message>
    <message>
        <source>Mini Sirello MBT System</source>
        <translation>Sistema Mini Sirello MBT</translation>
    </message>
    <message>
        <source>Mini Sirello Roth System</source>
        <translation>Sistema Mini Sirello Roth</translation>
    </message>
    <message>
        <source>Bracket System</source>
        <translation>Sistema di bracket</translation>
    </message>
    <message>
        <source>Upper arch</source>
        <translation>Arcata superiore</translation>
    </message>
    <message>
        <source>Lower arch</source>
        <translation>Arcata inferiore</translation>
    </message>
    <message>
        <source>Bracket&apos;s movements</source>
        <translation>Movimenti del bracket</translation>
    </message>
    <message>
        <source>Linear step</source>
        <translation>Passo lineare</translation>
    </message>
    <message>
        <source>Angular step</source>
        <translation>Passo angolare</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>Undo
movements</source>
        <translation>Annulla
movimenti</translation>
    </message>
    <message>
        <source>Undo movements applied</source>
        <translation>Annulla i movimenti applicati</translation>
    </message>
    <message>
        <source>Reset
position</source>
        <translation>Azzera
posizione</translation>
    </message>
    <message>
        <source>Reset position to default</source>
        <translation>Riporta la posizione a quella predefinita</translation>
    </message>
    <message>
        <source>Orient bracket with
the tooth surface</source>
        <translation>Orienta il bracket con
la superficie del dente</translation>
    </message>
    <message>
        <source>Show bracket position</source>
        <translation>Mostra la posizione del bracket</translation>
    </message>
    <message>
        <source>Adjusts brackets height</source>
        <translation>Adegua l&apos;altezza dei bracket</translation>
    </message>
    <message>
        <source>Anterior
right</source>
        <translation>Anteriore
destro</translation>
    </message>
    <message>
        <source>Anterior
left</source>
        <translation>Anteriore
sinistro</translation>
    </message>
    <message>
        <source>Right
arm</source>
        <translation>Braccio
destro</translation>
    </message>
    <message>
        <source>Left
arm</source>
        <translation>Braccio
sinistro</translation>
    </message>
    <message>
        <source>Posterior
right</source>
        <translation>Posteriore
destro</translation>
    </message>
    <message>
        <source>Posterior
left</source>
        <translation>Posteriore
sinistro</translation>
    </message>
    <message>
        <source>Configuration:</source>
        <translation>Configurazione:</translation>
    </message>
    <message>
        <source>Connection gap</source>
        <translation>Distanza di
connessione</translation>
    </message>
    <message>
        <source>Conformed</source>
        <translation>Conformato</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>Edit right
transfer bite</source>
        <translation>Modifica
mascherina
destra</translation>
    </message>
    <message>
        <source>Edit left
transfer bite</source>
        <translation>Modifica
mascherina
sinistra</translation>
    </message>
    <message>
        <source>Reset right
transfer bite</source>
        <translation>Azzera
mascherina
destra</translation>
    </message>
    <message>
        <source>Reset left
transfer bite</source>
        <translation>Azzera
mascherina
sinistra</translation>
    </message>
    <message>
        <source>Holes offset</source>
        <translation>Offset dei fori</translation>
    </message>
    <message>
        <source>Additional retention</source>
        <translation>Ritenzione aggiuntiva</translation>
    </message>
    <message>
        <source>Anterior hole</source>
        <translation>Foro anteriore</translation>
    </message>
    <message>
        <source>Posterior hole</source>
        <translation>Foro posteriore</translation>
    </message>
    <message>
        <source>Finalize
transfer bites</source>
        <translation>Completa le mascherine
di trasferimento</translation>
    </message>
    <message>
        <source>Sculpture</source>
        <translation>Scolpisci</translation>
    </message>
    <message>
        <source>Export
final models</source>
        <translation>Esporta
modelli finali</translation>
    </message>
    <message>
        <source>Export for
webGL</source>
        <translation>Esporta per
webGL</translation>
    </message>
    <message>
        <source>Offset from face:</source>
        <translation>Distanza dal viso:</translation>
    </message>
    <message>
        <source>Front tickness</source>
        <translation>Spessore frontale</translation>
    </message>
    <message>
        <source>Chin tickness</source>
        <translation>Spessore del mento</translation>
    </message>
    <message>
        <source>Add sensor slot on front support at:</source>
        <translation>Aggiungi la sede del sensore
sul supporto frontale a:</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>Centrale</translation>
    </message>
    <message>
        <source>Sensor offset</source>
        <translation>Offset del sensore</translation>
    </message>
    <message>
        <source>Reset Mask parameters</source>
        <translation>Azzera i parametri della maschera</translation>
    </message>
    <message>
        <source>Redefine</source>
        <translation>Ridefinisci</translation>
    </message>
    <message>
        <source>Make mask</source>
        <translation>Crea la maschera</translation>
    </message>
    <message>
        <source>Redefine template</source>
        <translation>Ridefinisci il template</translation>
    </message>
    <message>
        <source>Reset template</source>
        <translation>Azzera il template</translation>
    </message>
    <message>
        <source>Edit Mode</source>
        <translation>Modalità di modifica</translation>
    </message>
    <message>
        <source>Transformer</source>
        <translation>Trasformazione</translation>
    </message>
    <message>
        <source>Deformer</source>
        <translation>Deformazione</translation>
    </message>
    <message>
        <source>Last change</source>
        <translation>Ultima modifica</translation>
    </message>
    <message>
        <source>Special Tools</source>
        <translation>Strumenti speciali</translation>
    </message>
    <message>
        <source>Export unloaded models</source>
        <translation>Esporta i modelli scaricati</translation>
    </message>
    <message>
        <source>Upper
boundary</source>
        <translation>Contorno
superiore</translation>
    </message>
    <message>
        <source>Lower
boundary</source>
        <translation>Contorno
inferiore</translation>
    </message>
    <message>
        <source>Curve edit tools</source>
        <translation>Strumenti di modifica della curva</translation>
    </message>
    <message>
        <source>Undo
last point</source>
        <translation>Annulla
ultimo punto</translation>
    </message>
    <message>
        <source>Reset
curve</source>
        <translation>Azzera
curva</translation>
    </message>
    <message>
        <source>Edit
template</source>
        <translation>Modifica
template</translation>
    </message>
    <message>
        <source>Template edit tools</source>
        <translation>Strumenti di modifica del template</translation>
    </message>
    <message>
        <source>Undo
change</source>
        <translation>Annulla
modifica</translation>
    </message>
    <message>
        <source>Redo
change</source>
        <translation>Ripeti
modifica</translation>
    </message>
    <message>
        <source>Reset
template</source>
        <translation>Azzera
template</translation>
    </message>
    <message>
        <source>Show distances</source>
        <translation>Mostra le distanze</translation>
    </message>
    <message>
        <source>TAD&apos;s rings diameter</source>
        <translation>Diametro degli anelli dei TAD</translation>
    </message>
    <message>
        <source>Project overview</source>
        <translation>Riepilogo del progetto</translation>
    </message>
    <message>
        <source>(P) Preactivation</source>
        <translation>(P) Preattivazione</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuna</translation>
    </message>
    <message>
        <source>Choice of ring type</source>
        <translation>Scelta del tipo di anello</translation>
    </message>
    <message>
        <source>Accurate</source>
        <translation>Accurato</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Ovalized</source>
        <translation>Ovalizzato</translation>
    </message>
    <message>
        <source>Use common TAD insertion direction</source>
        <translation>Asse d&apos;inserimento comune ai TAD</translation>
    </message>
    <message>
        <source>Rebuild framework</source>
        <translation>Ricostruisci la struttura</translation>
    </message>
    <message>
        <source>Export
framework</source>
        <translation>Esporta
struttura</translation>
    </message>
    <message>
        <source>Export VSP
LumeoPreview</source>
        <translation>Esporta VSP
LumeoPreview</translation>
    </message>
    <message>
        <source>Export models with TADs heads</source>
        <translation>Esporta i modelli con le teste dei TAD</translation>
    </message>
    <message>
        <source>Export compacted loomset</source>
        <translation>Esporta il loomset compattato</translation>
    </message>
    <message>
        <source>Holes</source>
        <translation>Fori</translation>
    </message>
    <message>
        <source>Add hole</source>
        <translation>Aggiungi foro</translation>
    </message>
    <message>
        <source>Current hole</source>
        <translation>Foro corrente</translation>
    </message>
    <message>
        <source>Redefine hole</source>
        <translation>Ridefinisci il foro</translation>
    </message>
    <message>
        <source>Remove hole</source>
        <translation>Rimuovi il foro</translation>
    </message>
    <message>
        <source>Remove
all holes</source>
        <translation>Rimuovi
tutti i fori</translation>
    </message>
    <message>
        <source>Support 1</source>
        <translation>Supporto 1</translation>
    </message>
    <message>
        <source>Support 2</source>
        <translation>Supporto 2</translation>
    </message>
    <message>
        <source>Retainer</source>
        <translation>Contenzione</translation>
    </message>
    <message>
        <source>Save preference</source>
        <translation>Salva
preferenza</translation>
    </message>
    <message>
        <source>Reset preferences</source>
        <translation>Azzera preferenze</translation>
    </message>
    <message>
        <source>Palatal expander model definition</source>
        <translation>Definizione del modello
di espansore palatale</translation>
    </message>
    <message>
        <source>Right
RPE</source>
        <translation>RPE
destro</translation>
    </message>
    <message>
        <source>Edit right RPE position</source>
        <translation>Modifica la posizione dell&apos;RPE destro</translation>
    </message>
    <message>
        <source>Anterior
RPE</source>
        <translation>RPE
anteriore</translation>
    </message>
    <message>
        <source>Edit anterior RPE position</source>
        <translation>Modifica la posizione dell&apos;RPE anteriore</translation>
    </message>
    <message>
        <source>Posterior
RPE</source>
        <translation>RPE
posteriore</translation>
    </message>
    <message>
        <source>Left
RPE</source>
        <translation>RPE
sinistro</translation>
    </message>
    <message>
        <source>Edit left RPE position</source>
        <translation>Modifica la posizione dell&apos;RPE sinistro</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modello</translation>
    </message>
    <message>
        <source>Show reference grid</source>
        <translation>Mostra la griglia di riferimento</translation>
    </message>
    <message>
        <source>Occlusal</source>
        <translation>Occlusale</translation>
    </message>
    <message>
        <source>Coronal</source>
        <translation>Coronale</translation>
    </message>
    <message>
        <source>Disable security checks</source>
        <translation>Disattiva i controlli di sicurezza</translation>
    </message>
    <message>
        <source>Redefine expander</source>
        <translation>Ridefinisci l&apos;espansore</translation>
    </message>
    <message>
        <source>Bands
definition</source>
        <translation>Definizione
delle bande</translation>
    </message>
    <message>
        <source>Extensions
definition</source>
        <translation>Definizione
delle estensioni</translation>
    </message>
    <message>
        <source>Brush radius</source>
        <translation>Raggio del pennello</translation>
    </message>
    <message>
        <source>Clean selection</source>
        <translation>Cancella la selezione</translation>
    </message>
    <message>
        <source>Clean the current selection</source>
        <translation>Cancella la selezione corrente</translation>
    </message>
    <message>
        <source>Show undercuts</source>
        <translation>Mostra i sottosquadri</translation>
    </message>
    <message>
        <source>Thickness</source>
        <translation>Spessore</translation>
    </message>
    <message>
        <source>Internal offset</source>
        <translation>Offset interno</translation>
    </message>
    <message>
        <source>Disable undercuts correction</source>
        <translation>Disattiva la correzione dei sottosquadri</translation>
    </message>
    <message>
        <source>Disables undercut correction.
Warning: the structure may not fit into position!</source>
        <translation>Disattiva la correzione dei sottosquadri.
Attenzione: la struttura potrebbe non calzare in posizione!</translation>
    </message>
    <message>
        <source>Redefine selection</source>
        <translation>Ridefinisci la selezione</translation>
    </message>
    <message>
        <source>Lenght</source>
        <translation>Lunghezza</translation>
    </message>
    <message>
        <source>Section width</source>
        <translation>Larghezza della sezione</translation>
    </message>
    <message>
        <source>Section height</source>
        <translation>Altezza della sezione</translation>
    </message>
    <message>
        <source>Fillet radius</source>
        <translation>Raggio di raccordo</translation>
    </message>
    <message>
        <source>Hole width</source>
        <translation>Larghezza del foro</translation>
    </message>
    <message>
        <source>Hole height</source>
        <translation>Altezza del foro</translation>
    </message>
    <message>
        <source>Anterior support</source>
        <translation>Supporto anteriore</translation>
    </message>
    <message>
        <source>Quarnel tubes</source>
        <translation>Tubi Quarnel</translation>
    </message>
    <message>
        <source>Generic tubes</source>
        <translation>Tubi generici</translation>
    </message>
    <message>
        <source>Add
tube</source>
        <translation>Aggiungi
tubo</translation>
    </message>
    <message>
        <source>Remove
tubes</source>
        <translation>Rimuovi
tubi</translation>
    </message>
    <message>
        <source>Move
left tube</source>
        <translation>Sposta
tubo sinistro</translation>
    </message>
    <message>
        <source>Move
right tube</source>
        <translation>Sposta
tubo destro</translation>
    </message>
    <message>
        <source>Generic tubes sizes</source>
        <translation>Dimensioni dei tubi generici</translation>
    </message>
    <message>
        <source>Tube holed</source>
        <translation>Tubo forato</translation>
    </message>
    <message>
        <source>Rectangular</source>
        <translation>Rettangolare</translation>
    </message>
    <message>
        <source>Cylindrical</source>
        <translation>Cilindrico</translation>
    </message>
    <message>
        <source>Guide bands</source>
        <translation>Bande della guida</translation>
    </message>
    <message>
        <source>Edit bands definition</source>
        <translation>Modifica la definizione delle bande</translation>
    </message>
    <message>
        <source>Clean bands</source>
        <translation>Cancella le bande</translation>
    </message>
    <message>
        <source>Guide Supports</source>
        <translation>Supporti della guida</translation>
    </message>
    <message>
        <source>Define support arm</source>
        <translation>Definisci il braccio di supporto</translation>
    </message>
    <message>
        <source>Edit support</source>
        <translation>Modifica il supporto</translation>
    </message>
    <message>
        <source>Delete support</source>
        <translation>Elimina il supporto</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Anteprima</translation>
    </message>
    <message>
        <source>Export guide</source>
        <translation>Esporta la guida</translation>
    </message>
    <message>
        <source>Optional
right</source>
        <translation>Opzionale
destro</translation>
    </message>
    <message>
        <source>Optional
left</source>
        <translation>Opzionale
sinistro</translation>
    </message>
    <message>
        <source>Identify</source>
        <translation>Identifica</translation>
    </message>
    <message>
        <source>Pick a point on the upper flat surface of the ScanBody</source>
        <translation>Scegli un punto sulla superficie piana superiore dello scan body</translation>
    </message>
    <message>
        <source>Abort
identification</source>
        <translation>Interrompi
identificazione</translation>
    </message>
    <message>
        <source>Confirm position</source>
        <translation>Conferma la posizione</translation>
    </message>
    <message>
        <source>Ring Type:</source>
        <translation>Tipo di anello:</translation>
    </message>
    <message>
        <source>External diameter</source>
        <translation>Diametro esterno</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Altezza</translation>
    </message>
    <message>
        <source>Hole diameter</source>
        <translation>Diametro del foro</translation>
    </message>
    <message>
        <source>Redefine ring parameters</source>
        <translation>Ridefinisci i parametri degli anelli</translation>
    </message>
    <message>
        <source>TAD arm&apos;s parameters</source>
        <translation>Parametri dei bracci dei TAD</translation>
    </message>
    <message>
        <source>Arm thickness</source>
        <translation>Spessore del braccio</translation>
    </message>
    <message>
        <source>Use a common insertion direction</source>
        <translation>Usa una direzione
di inserimento comune</translation>
    </message>
    <message>
        <source>Framework
insertion
direction</source>
        <translation>Direzione di
inserimento
della struttura</translation>
    </message>
    <message>
        <source>Uses the vertical insertion direction of the model for all selected TAD axes</source>
        <translation>Usa la direzione verticale di inserimento del modello per tutti gli assi dei TAD selezionati</translation>
    </message>
    <message>
        <source>Average of
selected axis
direction</source>
        <translation>Media delle
direzioni degli
assi selezionati</translation>
    </message>
    <message>
        <source>Use the average direction of the selected TADs axes as common insertion direction</source>
        <translation>Usa la direzione media degli assi dei TAD selezionati come direzione di inserimento comune</translation>
    </message>
    <message>
        <source>Select the TADs axes to be unified to a common insertion direction</source>
        <translation>Seleziona gli assi dei TAD da unificare in una direzione di inserimento comune</translation>
    </message>
    <message>
        <source>check it for enable a common
insert direction on this TAD</source>
        <translation>selezionalo per attivare una direzione
di inserimento comune su questo TAD</translation>
    </message>
    <message>
        <source>Import
model</source>
        <translation>Importa
modello</translation>
    </message>
    <message>
        <source>Import an additional reference model with scan body</source>
        <translation>Importa un modello di riferimento aggiuntivo con scan body</translation>
    </message>
    <message>
        <source>Edit
model</source>
        <translation>Modifica
modello</translation>
    </message>
    <message>
        <source>Remove
model</source>
        <translation>Rimuovi
modello</translation>
    </message>
    <message>
        <source>Remove the additional reference model</source>
        <translation>Rimuovi il modello di riferimento aggiuntivo</translation>
    </message>
    <message>
        <source>Additional scan body model</source>
        <translation>Modello aggiuntivo con scan body</translation>
    </message>
    <message>
        <source>Align with 3 points</source>
        <translation>Allinea con 3 punti</translation>
    </message>
    <message>
        <source>Align the additional reference model with 3 pairs of points</source>
        <translation>Allinea il modello di riferimento aggiuntivo con 3 coppie di punti</translation>
    </message>
    <message>
        <source>Redefine last selected point</source>
        <translation>Ridefinisci l&apos;ultimo punto selezionato</translation>
    </message>
    <message>
        <source>Reset
pairs</source>
        <translation>Azzera
coppie</translation>
    </message>
    <message>
        <source>Reset the aligment points</source>
        <translation>Azzera i punti di allineamento</translation>
    </message>
    <message>
        <source>Register model</source>
        <translation>Registra il modello</translation>
    </message>
    <message>
        <source>Complete the aligment of the additional reference model</source>
        <translation>Completa l&apos;allineamento del modello di riferimento aggiuntivo</translation>
    </message>
    <message>
        <source>Reset to original model</source>
        <translation>Ripristina il modello originale</translation>
    </message>
    <message>
        <source>Reset all removing the identified TADS</source>
        <translation>Ripristina tutto rimuovendo i TAD identificati</translation>
    </message>
    <message>
        <source>Upper
transfer bite</source>
        <translation>Mascherina di
trasferimento
superiore</translation>
    </message>
    <message>
        <source>Lower
transfer bite</source>
        <translation>Mascherina di
trasferimento
inferiore</translation>
    </message>
    <message>
        <source>Edit
transfer bite</source>
        <translation>Modifica
mascherina</translation>
    </message>
    <message>
        <source>Reset
transfer bite</source>
        <translation>Azzera
mascherina</translation>
    </message>
    <message>
        <source>Finalize</source>
        <translation>Completa</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Esporta</translation>
    </message>
    <message>
        <source>Active arch in edit</source>
        <translation>Arcata attiva in modifica</translation>
    </message>
    <message>
        <source>Unloading area definition</source>
        <translation>Definizione dell&apos;area di scarico</translation>
    </message>
    <message>
        <source>Principal
area</source>
        <translation>Area
principale</translation>
    </message>
    <message>
        <source>Secondary
area</source>
        <translation>Area
secondaria</translation>
    </message>
    <message>
        <source>Band&apos;s parameters</source>
        <translation>Parametri della banda</translation>
    </message>
    <message>
        <source>Unloading bars</source>
        <translation>Barre di scarico</translation>
    </message>
    <message>
        <source>Left
bar</source>
        <translation>Barra
sinistra</translation>
    </message>
    <message>
        <source>Right
bar</source>
        <translation>Barra
destra</translation>
    </message>
    <message>
        <source>Current bar edit tools</source>
        <translation>Strumenti di modifica della barra corrente</translation>
    </message>
    <message>
        <source>Add segment
at beginning</source>
        <translation>Aggiungi
segmento
all&apos;inizio</translation>
    </message>
    <message>
        <source>Add segment
at end</source>
        <translation>Aggiungi
segmento
alla fine</translation>
    </message>
    <message>
        <source>The document was changed elsewhere</source>
        <translation>Il documento è stato modificato altrove</translation>
    </message>
    <message>
        <source>The file
%1
has been changed by another program or another Vistrada Designer window since it was opened or saved here.

Replace it with this document? Choose No to keep that file; this document can then be saved under another name with &quot;Save project as...&quot;.</source>
        <translation>Il file
%1
è stato modificato da un altro programma o da un&apos;altra finestra di Vistrada Designer dopo che è stato aperto o salvato qui.

Sostituirlo con questo documento? Scegli No per conservare quel file; questo documento potrà poi essere salvato con un altro nome con &quot;Salva progetto come...&quot;.</translation>
    </message>
    <message>
        <source>Internals</source>
        <translation>Interni</translation>
    </message>
    <message>
        <source>ReImport model</source>
        <translation>Reimporta il modello</translation>
    </message>
    <message>
        <source>SpaceMouse log</source>
        <translation>Registro dello SpaceMouse</translation>
    </message>
    <message>
        <source>Save report</source>
        <translation>Salva il rapporto</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Attendere...</translation>
    </message>
    <message>
        <source>Arm parameters</source>
        <translation>Parametri dei bracci</translation>
    </message>
    <message>
        <source>TAD arm width</source>
        <translation>Larghezza bracci TAD</translation>
    </message>
    <message>
        <source>Band thickness</source>
        <translation>Spessore delle bande</translation>
    </message>
    <message>
        <source>Band internal offset</source>
        <translation>Offset interno delle bande</translation>
    </message>
    <message>
        <source>Extension thickness</source>
        <translation>Spessore delle estensioni</translation>
    </message>
    <message>
        <source>Extension internal offset</source>
        <translation>Offset interno delle estensioni</translation>
    </message>
    <message>
        <source>Support diameter</source>
        <translation>Diametro dei supporti</translation>
    </message>
    <message>
        <source>Support parameters</source>
        <translation>Parametri dei supporti</translation>
    </message>
    <message>
        <source>Band definition</source>
        <translation>Definizione delle bande</translation>
    </message>
    <message>
        <source>Band parameters</source>
        <translation>Parametri delle bande</translation>
    </message>
    <message>
        <source>Extension parameters</source>
        <translation>Parametri delle estensioni</translation>
    </message>
    <message>
        <source>Ring parameters</source>
        <translation>Parametri degli anelli</translation>
    </message>
    <message>
        <source>Tolvane
Retainer</source>
        <translation>Retainer
Tolvane</translation>
    </message>
</context>
<context>
    <name>MelvoBuilders</name>
    <message>
        <source>The upper arch is missing.</source>
        <translation>Manca l&apos;arcata superiore.</translation>
    </message>
    <message>
        <source>The lower arch is missing.</source>
        <translation>Manca l&apos;arcata inferiore.</translation>
    </message>
    <message>
        <source>The upper internal model did not come out as a closed solid: check the upper arch in the model editor (holes, loose pieces) and its bars and areas.</source>
        <translation>Il modello interno superiore non è risultato un solido chiuso: controlla l&apos;arcata superiore nell&apos;editor del modello (fori, parti staccate) e le sue barre e aree.</translation>
    </message>
    <message>
        <source>The lower internal model did not come out as a closed solid: check the lower arch in the model editor (holes, loose pieces) and its bars and areas.</source>
        <translation>Il modello interno inferiore non è risultato un solido chiuso: controlla l&apos;arcata inferiore nell&apos;editor del modello (fori, parti staccate) e le sue barre e aree.</translation>
    </message>
    <message>
        <source>The Melvo template or an internal model is missing.</source>
        <translation>Manca la dima Melvo o un modello interno.</translation>
    </message>
</context>
<context>
    <name>ModelFiles</name>
    <message>
        <source>the file holds points but no faces</source>
        <translation>il file contiene punti ma nessuna faccia</translation>
    </message>
    <message>
        <source>the file holds invalid coordinates</source>
        <translation>il file contiene coordinate non valide</translation>
    </message>
    <message>
        <source>the model is too large for the memory available</source>
        <translation>il modello è troppo grande per la memoria disponibile</translation>
    </message>
    <message>
        <source>the file cannot be opened</source>
        <translation>il file non può essere aperto</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>il file è vuoto</translation>
    </message>
    <message>
        <source>the file is truncated</source>
        <translation>il file è troncato</translation>
    </message>
    <message>
        <source>ASCII STL is not supported, only binary STL</source>
        <translation>l&apos;STL ASCII non è supportato, solo l&apos;STL binario</translation>
    </message>
    <message>
        <source>a face index is out of range</source>
        <translation>un indice di faccia è fuori intervallo</translation>
    </message>
    <message>
        <source>it is not a mesh file</source>
        <translation>non è un file di mesh</translation>
    </message>
    <message>
        <source>the file is damaged</source>
        <translation>il file è danneggiato</translation>
    </message>
    <message>
        <source>the file holds no vertices</source>
        <translation>il file non contiene vertici</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be read as a 3D model.
Supported files: STL, PLY, OBJ and OFF meshes.</source>
        <translation>Il file &quot;%1&quot; non può essere letto come modello 3D.
File supportati: mesh STL, PLY, OBJ e OFF.</translation>
    </message>
    <message>
        <source>Reason: %1.</source>
        <translation>Motivo: %1.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>it is a device, not a file</source>
        <translation>è un dispositivo, non un file</translation>
    </message>
    <message>
        <source>it is a named pipe, not a file</source>
        <translation>è una named pipe, non un file</translation>
    </message>
    <message>
        <source>it is a socket, not a file</source>
        <translation>è un socket, non un file</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>è una cartella, non un file</translation>
    </message>
    <message>
        <source>%1 crossing faces mended</source>
        <translation>%1 facce che si intersecano riparate</translation>
    </message>
    <message>
        <source>%1 open edges closed</source>
        <translation>%1 spigoli aperti chiusi</translation>
    </message>
    <message>
        <source>edges or corners shared by too many faces split</source>
        <translation>spigoli o vertici condivisi da troppe facce separati</translation>
    </message>
    <message>
        <source>faces turned outward</source>
        <translation>facce rivolte verso l&apos;esterno</translation>
    </message>
    <message>
        <source>mended</source>
        <translation>riparato</translation>
    </message>
    <message>
        <source>it is not a regular file (a named pipe, a device or a socket)</source>
        <translation>non è un file regolare (è una named pipe, un dispositivo o un socket)</translation>
    </message>
    <message>
        <source>the file ends in the middle of a line: it is incomplete</source>
        <translation>il file termina a metà di una riga: è incompleto</translation>
    </message>
</context>
<context>
    <name>OS_application</name>
    <message>
        <source>Save operations log</source>
        <translation>Salva il registro delle operazioni</translation>
    </message>
    <message>
        <source>The operations log could not be saved.</source>
        <translation>Non è stato possibile salvare il registro delle operazioni.</translation>
    </message>
    <message>
        <source>Open document</source>
        <translation>Apri documento</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; does not exist: nothing was opened.</source>
        <translation>Il file &quot;%1&quot; non esiste: non è stato aperto nulla.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder, not a document: nothing was opened.</source>
        <translation>&quot;%1&quot; è una cartella, non un documento: non è stato aperto nulla.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a document (%2): nothing was opened.</source>
        <translation>&quot;%1&quot; non è un documento (%2): non è stato aperto nulla.</translation>
    </message>
</context>
<context>
    <name>OverlayLogFrame</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Fit View</source>
        <translation>Adatta la vista</translation>
    </message>
    <message>
        <source>Rotation Center</source>
        <translation>Centro di rotazione</translation>
    </message>
    <message>
        <source>Front View</source>
        <translation>Vista frontale</translation>
    </message>
    <message>
        <source>Back View</source>
        <translation>Vista posteriore</translation>
    </message>
    <message>
        <source>Left View</source>
        <translation>Vista da sinistra</translation>
    </message>
    <message>
        <source>Right View</source>
        <translation>Vista da destra</translation>
    </message>
    <message>
        <source>Top View</source>
        <translation>Vista dall&apos;alto</translation>
    </message>
    <message>
        <source>Bottom View</source>
        <translation>Vista dal basso</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>Etichetta</translation>
    </message>
</context>
<context>
    <name>PrefsDialog</name>
    <message>
        <source>Are you sure you want to change your preferences?</source>
        <translation>Sei sicuro di voler cambiare le preferenze?</translation>
    </message>
    <message>
        <source>Some changes of preference will be active at next run.</source>
        <translation>Alcune modifiche alle preferenze saranno attive al prossimo avvio.</translation>
    </message>
    <message>
        <source>Export preferences</source>
        <translation>Esporta preferenze</translation>
    </message>
    <message>
        <source>The preferences could not be exported.</source>
        <translation>Non è stato possibile esportare le preferenze.</translation>
    </message>
    <message>
        <source>The file cannot be written:
%1</source>
        <translation>Impossibile scrivere il file:
%1</translation>
    </message>
    <message>
        <source>Import parameters?</source>
        <translation>Importare i parametri?</translation>
    </message>
    <message>
        <source>Are you sure you want to import new build parameters?
This operation is not undoable.</source>
        <translation>Sei sicuro di voler importare nuovi parametri di costruzione?
Questa operazione non può essere annullata.</translation>
    </message>
    <message>
        <source>Import preferences</source>
        <translation>Importa preferenze</translation>
    </message>
    <message>
        <source>ini files (*.ini)</source>
        <translation>file ini (*.ini)</translation>
    </message>
    <message>
        <source>Nothing was imported.</source>
        <translation>Non è stato importato nulla.</translation>
    </message>
    <message>
        <source>Reset parameters?</source>
        <translation>Ripristinare i parametri?</translation>
    </message>
    <message>
        <source>Are you sure you want to reset the build parameters to factory defaults?</source>
        <translation>Sei sicuro di voler ripristinare i parametri di costruzione ai valori di fabbrica?</translation>
    </message>
    <message>
        <source>The file cannot be read:
%1</source>
        <translation>Impossibile leggere il file:
%1</translation>
    </message>
    <message>
        <source>The file is not a preferences file:
%1</source>
        <translation>Il file non è un file di preferenze:
%1</translation>
    </message>
    <message>
        <source>The file holds no construction parameters:
%1</source>
        <translation>Il file non contiene parametri di costruzione:
%1</translation>
    </message>
    <message>
        <source>General preferences</source>
        <translation>Preferenze generali</translation>
    </message>
    <message>
        <source>Interface Language</source>
        <translation>Lingua dell&apos;interfaccia</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Inglese</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>3D User interactions</source>
        <translation>Interazioni 3D dell&apos;utente</translation>
    </message>
    <message>
        <source>Use 2 buttons
mouse scheme</source>
        <translation>Usa lo schema
mouse a 2 tasti</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-weight:700;&quot;&gt;User interaction with 2 buttons mouse&lt;/span&gt;&lt;/p&gt;&lt;p&gt;Rotate view : left button &lt;/p&gt;&lt;p&gt;Pan view : right button &lt;/p&gt;&lt;p&gt;Zoom view : wheel &lt;/p&gt;&lt;p&gt;Area selection : double left-click to start&lt;/p&gt;&lt;p&gt;Area deselection : left button with shift qualifier pressed&lt;/p&gt;&lt;p&gt;Point selection : double left-click&lt;/p&gt;&lt;p&gt;Handle selection : left-click&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-weight:700;&quot;&gt;Interazione utente con mouse a 2 tasti&lt;/span&gt;&lt;/p&gt;&lt;p&gt;Ruota la vista : tasto sinistro &lt;/p&gt;&lt;p&gt;Sposta la vista : tasto destro &lt;/p&gt;&lt;p&gt;Zoom della vista : rotella &lt;/p&gt;&lt;p&gt;Selezione di un&apos;area : doppio clic sinistro per iniziare&lt;/p&gt;&lt;p&gt;Deselezione di un&apos;area : tasto sinistro con Maiusc premuto&lt;/p&gt;&lt;p&gt;Selezione di un punto : doppio clic sinistro&lt;/p&gt;&lt;p&gt;Selezione di una maniglia : clic sinistro&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Use 3 buttons
mouse scheme</source>
        <translation>Usa lo schema
mouse a 3 tasti</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-weight:700;&quot;&gt;User interaction with 3 buttons mouse&lt;/span&gt;&lt;/p&gt;&lt;p&gt;Rotate view : right button &lt;/p&gt;&lt;p&gt;Pan view : middle button &lt;/p&gt;&lt;p&gt;Zoom view : wheel &lt;/p&gt;&lt;p&gt;Area selection : left button with shift qualifier&lt;/p&gt;&lt;p&gt;Area deselection : left button with control qualifier&lt;/p&gt;&lt;p&gt;Point selection : double left-click&lt;/p&gt;&lt;p&gt;Handle selection : left click&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-weight:700;&quot;&gt;Interazione utente con mouse a 3 tasti&lt;/span&gt;&lt;/p&gt;&lt;p&gt;Ruota la vista : tasto destro &lt;/p&gt;&lt;p&gt;Sposta la vista : tasto centrale &lt;/p&gt;&lt;p&gt;Zoom della vista : rotella &lt;/p&gt;&lt;p&gt;Selezione di un&apos;area : tasto sinistro con Maiusc&lt;/p&gt;&lt;p&gt;Deselezione di un&apos;area : tasto sinistro con Ctrl&lt;/p&gt;&lt;p&gt;Selezione di un punto : doppio clic sinistro&lt;/p&gt;&lt;p&gt;Selezione di una maniglia : clic sinistro&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Use the
Space Mouse</source>
        <translation>Usa lo
Space Mouse</translation>
    </message>
    <message>
        <source>Enable/disable the space mouse usage</source>
        <translation>Attiva/disattiva l&apos;uso dello space mouse</translation>
    </message>
    <message>
        <source>Designer information</source>
        <translation>Informazioni sul progettista</translation>
    </message>
    <message>
        <source>Designer name</source>
        <translation>Nome del progettista</translation>
    </message>
    <message>
        <source>Enter your designer name</source>
        <translation>Inserisci il tuo nome di progettista</translation>
    </message>
    <message>
        <source>Designer email</source>
        <translation>Email del progettista</translation>
    </message>
    <message>
        <source>Enter your designer email</source>
        <translation>Inserisci la tua email di progettista</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opzioni</translation>
    </message>
    <message>
        <source>Automatic project file saving during workflow</source>
        <translation>Salvataggio automatico del file di progetto durante il flusso di lavoro</translation>
    </message>
    <message>
        <source>This option allows you to automate the saving of the project file during the workflow when switching between steps.
It is required, when creating a new project, to define and save the project file name.</source>
        <translation>Questa opzione permette di automatizzare il salvataggio del file di progetto durante il flusso di lavoro al passaggio tra i passi.
Quando si crea un nuovo progetto è necessario definire e salvare il nome del file di progetto.</translation>
    </message>
    <message>
        <source>Use simplified open/save dialogs</source>
        <translation>Usa finestre di apertura/salvataggio semplificate</translation>
    </message>
    <message>
        <source>This option allows you to switch from the native Open/Save dialog box to a simplified version.</source>
        <translation>Questa opzione permette di passare dalla finestra Apri/Salva nativa a una versione semplificata.</translation>
    </message>
    <message>
        <source>WorkFlow construction parameters</source>
        <translation>Parametri di costruzione del flusso di lavoro</translation>
    </message>
    <message>
        <source>Reset all preferences
to factory default</source>
        <translation>Ripristina tutte le preferenze
ai valori di fabbrica</translation>
    </message>
    <message>
        <source>Export Preferences</source>
        <translation>Esporta preferenze</translation>
    </message>
    <message>
        <source>Export the WorkFlow parameters to a file</source>
        <translation>Esporta i parametri del flusso di lavoro in un file</translation>
    </message>
    <message>
        <source>Import Preferences</source>
        <translation>Importa preferenze</translation>
    </message>
    <message>
        <source>Import the WorkFlow parameters from a file</source>
        <translation>Importa i parametri del flusso di lavoro da un file</translation>
    </message>
    <message>
        <source>Bands thickness</source>
        <translation>Spessore delle bande</translation>
    </message>
    <message>
        <source>TAD supports’s diameter</source>
        <translation>Diametro dei supporti dei TAD</translation>
    </message>
    <message>
        <source>Add model tag to the final framework</source>
        <translation>Aggiungi l&apos;etichetta del modello alla struttura finale</translation>
    </message>
    <message>
        <source>Opacity of arches models during previews</source>
        <translation>Opacità dei modelli delle arcate durante le anteprime</translation>
    </message>
    <message>
        <source>Manual selection default radius</source>
        <translation>Raggio predefinito della selezione manuale</translation>
    </message>
    <message>
        <source>Manual selection first shortcut radius</source>
        <translation>Primo raggio rapido della selezione manuale</translation>
    </message>
    <message>
        <source>Manual selection second shortcut radius</source>
        <translation>Secondo raggio rapido della selezione manuale</translation>
    </message>
    <message>
        <source>Radius expressed as a percentage
of the maximum allowable radius</source>
        <translation>Raggio espresso come percentuale
del raggio massimo consentito</translation>
    </message>
    <message>
        <source>Mask offset from face</source>
        <translation>Distanza della maschera dal viso</translation>
    </message>
    <message>
        <source>Mask thickness on the forehead</source>
        <translation>Spessore della maschera sulla fronte</translation>
    </message>
    <message>
        <source>Mask thickness on the chin</source>
        <translation>Spessore della maschera sul mento</translation>
    </message>
    <message>
        <source>Retainer&apos;s thickness</source>
        <translation>Spessore della contenzione</translation>
    </message>
    <message>
        <source>Retainer&apos;s internal offset</source>
        <translation>Offset interno della contenzione</translation>
    </message>
    <message>
        <source>Tesselation size</source>
        <translation>Dimensione della tassellazione</translation>
    </message>
    <message>
        <source>Enables automatic conformation of RPE arms</source>
        <translation>Attiva la conformazione automatica dei bracci dell&apos;RPE</translation>
    </message>
    <message>
        <source>Arm&apos;s width in case 2 TADs</source>
        <translation>Larghezza del braccio con 2 TAD</translation>
    </message>
    <message>
        <source>Arm&apos;s width in case 4 TADs</source>
        <translation>Larghezza del braccio con 4 TAD</translation>
    </message>
    <message>
        <source>Arms distance from model</source>
        <translation>Distanza dei bracci dal modello</translation>
    </message>
    <message>
        <source>Plenk arms distance from the model</source>
        <translation>Distanza dei bracci Plenk dal modello</translation>
    </message>
    <message>
        <source>TAD&apos;s rings external diameter</source>
        <translation>Diametro esterno degli anelli dei TAD</translation>
    </message>
    <message>
        <source>Tubes lenght</source>
        <translation>Lunghezza dei tubi</translation>
    </message>
    <message>
        <source>Tubes section width</source>
        <translation>Larghezza della sezione dei tubi</translation>
    </message>
    <message>
        <source>Tubes section height</source>
        <translation>Altezza della sezione dei tubi</translation>
    </message>
    <message>
        <source>Tubes fillet radius</source>
        <translation>Raggio di raccordo dei tubi</translation>
    </message>
    <message>
        <source>Tubes hole width or diameter</source>
        <translation>Larghezza o diametro del foro dei tubi</translation>
    </message>
    <message>
        <source>Tubes hole height</source>
        <translation>Altezza del foro dei tubi</translation>
    </message>
    <message>
        <source>Transfer bite&apos;s holes offset</source>
        <translation>Offset dei fori della mascherina di trasferimento</translation>
    </message>
    <message>
        <source>Digital Distalizer connection gap</source>
        <translation>Distanza di connessione del Digital Distalizer</translation>
    </message>
    <message>
        <source>Customize the range of arm diameters</source>
        <translation>Personalizza l&apos;intervallo dei diametri dei bracci</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimo</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Massimo</translation>
    </message>
    <message>
        <source>Range of diameters for upper arch arms</source>
        <translation>Intervallo dei diametri dei bracci dell&apos;arcata superiore</translation>
    </message>
    <message>
        <source>Range of diameters for reinforced arms</source>
        <translation>Intervallo dei diametri dei bracci rinforzati</translation>
    </message>
    <message>
        <source>Range of diameters for lower arch arms</source>
        <translation>Intervallo dei diametri dei bracci dell&apos;arcata inferiore</translation>
    </message>
    <message>
        <source>Reset to factory default</source>
        <translation>Ripristina i valori di fabbrica</translation>
    </message>
    <message>
        <source>Band internal offset</source>
        <translation>Offset interno delle bande</translation>
    </message>
    <message>
        <source>Extension thickness</source>
        <translation>Spessore delle estensioni</translation>
    </message>
    <message>
        <source>Extension internal offset</source>
        <translation>Offset interno delle estensioni</translation>
    </message>
    <message>
        <source>Support diameter</source>
        <translation>Diametro dei supporti</translation>
    </message>
    <message>
        <source>Retainer support diameter</source>
        <translation>Diametro dei supporti della contenzione</translation>
    </message>
    <message>
        <source>Upper arch arm diameter</source>
        <translation>Diametro dei bracci dell&apos;arcata superiore</translation>
    </message>
    <message>
        <source>Reinforced arm diameter</source>
        <translation>Diametro dei bracci rinforzati</translation>
    </message>
    <message>
        <source>Lower arch arm diameter</source>
        <translation>Diametro dei bracci dell&apos;arcata inferiore</translation>
    </message>
    <message>
        <source>Additional arm default diameter</source>
        <translation>Diametro predefinito dei bracci aggiuntivi</translation>
    </message>
</context>
<context>
    <name>ProjectFile</name>
    <message>
        <source>it ends too early</source>
        <translation>termina troppo presto</translation>
    </message>
    <message>
        <source>unreadable data</source>
        <translation>dati illeggibili</translation>
    </message>
    <message>
        <source>a number that is not a sensible size</source>
        <translation>un numero che non è una dimensione sensata</translation>
    </message>
    <message>
        <source>a text of odd length</source>
        <translation>un testo di lunghezza dispari</translation>
    </message>
    <message>
        <source>an unknown colour form</source>
        <translation>una forma di colore sconosciuta</translation>
    </message>
    <message>
        <source>an unreadable colour</source>
        <translation>un colore illeggibile</translation>
    </message>
    <message>
        <source>a negative count</source>
        <translation>un conteggio negativo</translation>
    </message>
    <message>
        <source>a count larger than the rest of the file</source>
        <translation>un conteggio più grande del resto del file</translation>
    </message>
    <message>
        <source>a line width out of range</source>
        <translation>uno spessore di linea fuori intervallo</translation>
    </message>
    <message>
        <source>a face naming a missing vertex</source>
        <translation>una faccia che nomina un vertice mancante</translation>
    </message>
    <message>
        <source>a negative record length</source>
        <translation>una lunghezza di record negativa</translation>
    </message>
    <message>
        <source>a record longer than the rest of the file</source>
        <translation>un record più lungo del resto del file</translation>
    </message>
    <message>
        <source>a record longer than its stated length</source>
        <translation>un record più lungo della lunghezza dichiarata</translation>
    </message>
    <message>
        <source>an unreadable note</source>
        <translation>una nota illeggibile</translation>
    </message>
    <message>
        <source>a note placed at no sensible point</source>
        <translation>una nota posta in un punto non sensato</translation>
    </message>
    <message>
        <source>The project file is damaged: %1 (%2).</source>
        <translation>Il file del progetto è danneggiato: %1 (%2).</translation>
    </message>
    <message>
        <source>The file cannot be opened.</source>
        <translation>Il file non può essere aperto.</translation>
    </message>
    <message>
        <source>The file cannot be read from a stream.</source>
        <translation>Il file non può essere letto da un flusso.</translation>
    </message>
    <message>
        <source>The file is not a Vistrada Designer project.</source>
        <translation>Il file non è un progetto di Vistrada Designer.</translation>
    </message>
    <message>
        <source>file version</source>
        <translation>versione del file</translation>
    </message>
    <message>
        <source>The project file has an unknown version (%1).</source>
        <translation>Il file del progetto ha una versione sconosciuta (%1).</translation>
    </message>
    <message>
        <source>The project file is too large to be opened.</source>
        <translation>Il file del progetto è troppo grande per essere aperto.</translation>
    </message>
    <message>
        <source>shells</source>
        <translation>modelli</translation>
    </message>
    <message>
        <source>planes</source>
        <translation>piani</translation>
    </message>
    <message>
        <source>axes</source>
        <translation>assi</translation>
    </message>
    <message>
        <source>curves</source>
        <translation>curve</translation>
    </message>
    <message>
        <source>measures</source>
        <translation>misure</translation>
    </message>
    <message>
        <source>reference points</source>
        <translation>punti di riferimento</translation>
    </message>
    <message>
        <source>notes</source>
        <translation>note</translation>
    </message>
    <message>
        <source>design parameters</source>
        <translation>parametri di progettazione</translation>
    </message>
    <message>
        <source>an unknown record</source>
        <translation>un record di tipo sconosciuto</translation>
    </message>
    <message>
        <source>a record of the wrong length</source>
        <translation>un record di lunghezza errata</translation>
    </message>
    <message>
        <source>order record</source>
        <translation>record dell’ordine</translation>
    </message>
    <message>
        <source>open step</source>
        <translation>passo aperto</translation>
    </message>
    <message>
        <source>a step out of range</source>
        <translation>un passo fuori intervallo</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1.</source>
        <translation>Impossibile aprire il file: %1.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>The file is not a Vistrada Designer annotations file.</source>
        <translation>Il file non è un file di annotazioni di Vistrada Designer.</translation>
    </message>
    <message>
        <source>The annotations file is damaged: it ends before its list of notes.</source>
        <translation>Il file di annotazioni è danneggiato: termina prima del suo elenco di note.</translation>
    </message>
    <message>
        <source>The annotations file is damaged: it announces more notes than it holds.</source>
        <translation>Il file di annotazioni è danneggiato: dichiara più note di quante ne contenga.</translation>
    </message>
    <message>
        <source>The annotations file is damaged: note %1 of %2 cannot be read.</source>
        <translation>Il file di annotazioni è danneggiato: impossibile leggere la nota %1 di %2.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be opened.</source>
        <translation>Impossibile aprire il file &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>ReplyLimits</name>
    <message>
        <source>a second</source>
        <translation>un secondo</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 secondi</translation>
    </message>
    <message>
        <source>nothing arrived for %1</source>
        <translation>non è arrivato nulla per %1</translation>
    </message>
    <message>
        <source>it took longer than %1</source>
        <translation>ha richiesto più di %1</translation>
    </message>
    <message>
        <source>the answer is larger than %1</source>
        <translation>la risposta supera %1</translation>
    </message>
    <message>
        <source>the transfer was stopped</source>
        <translation>il trasferimento è stato interrotto</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 byte</translation>
    </message>
</context>
<context>
    <name>SpaceMouseDialog</name>
    <message>
        <source>Preferences</source>
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Fit view</source>
        <translation>Adatta la vista</translation>
    </message>
    <message>
        <source>Previous step</source>
        <translation>Passo precedente</translation>
    </message>
    <message>
        <source>Next step</source>
        <translation>Passo successivo</translation>
    </message>
    <message>
        <source>Do nothing</source>
        <translation>Nessuna azione</translation>
    </message>
    <message>
        <source>Reset parameters to initial values?</source>
        <translation>Ripristinare i parametri ai valori iniziali?</translation>
    </message>
    <message>
        <source>All settings and buttons preferences will be resetted at the initial values.
Are you sure you want to reset parameters?</source>
        <translation>Tutte le impostazioni e le preferenze dei tasti saranno riportate ai valori iniziali.
Sei sicuro di voler ripristinare i parametri?</translation>
    </message>
    <message>
        <source>Restore parameters to default?</source>
        <translation>Ripristinare i parametri predefiniti?</translation>
    </message>
    <message>
        <source>All settings and buttons preferences will be restored to default.
Are you sure you want to restore the parameters?
</source>
        <translation>Tutte le impostazioni e le preferenze dei tasti saranno riportate ai valori predefiniti.
Sei sicuro di voler ripristinare i parametri?
</translation>
    </message>
    <message>
        <source>Space Mouse Preferences</source>
        <translation>Preferenze Space Mouse</translation>
    </message>
    <message>
        <source>Device Name:</source>
        <translation>Nome del dispositivo:</translation>
    </message>
    <message>
        <source>device name</source>
        <translation>nome del dispositivo</translation>
    </message>
    <message>
        <source>Manufacturer:</source>
        <translation>Produttore:</translation>
    </message>
    <message>
        <source>manufacturer name</source>
        <translation>nome del produttore</translation>
    </message>
    <message>
        <source>Axes navigation</source>
        <translation>Navigazione degli assi</translation>
    </message>
    <message>
        <source>Pan/Zoom</source>
        <translation>Panoramica/Zoom</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Rotazione</translation>
    </message>
    <message>
        <source>Dominant</source>
        <translation>Dominante</translation>
    </message>
    <message>
        <source>Zoom direction</source>
        <translation>Direzione dello zoom</translation>
    </message>
    <message>
        <source>Forward/Backward</source>
        <translation>Avanti/Indietro</translation>
    </message>
    <message>
        <source>Up/Down</source>
        <translation>Su/Giù</translation>
    </message>
    <message>
        <source>Device settings</source>
        <translation>Impostazioni del dispositivo</translation>
    </message>
    <message>
        <source>LEDs active</source>
        <translation>LED attivi</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Velocità</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Attivo</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Swap</source>
        <translation>Inverti</translation>
    </message>
    <message>
        <source>Minimum movement
threshold</source>
        <translation>Soglia minima
di movimento</translation>
    </message>
    <message>
        <source>Assigns to the buttons on the device
a preferred available functionality.</source>
        <translation>Assegna ai tasti del dispositivo
una delle funzioni disponibili.</translation>
    </message>
    <message>
        <source>Button 1</source>
        <translation>Tasto 1</translation>
    </message>
    <message>
        <source>Button 2</source>
        <translation>Tasto 2</translation>
    </message>
    <message>
        <source>Button 3</source>
        <translation>Tasto 3</translation>
    </message>
    <message>
        <source>Button 4</source>
        <translation>Tasto 4</translation>
    </message>
    <message>
        <source>Button 5</source>
        <translation>Tasto 5</translation>
    </message>
    <message>
        <source>If you are using the 3DConnexion driver remember to disable the functionality associated with the buttons in the 3DConnexion control panel.</source>
        <translation>Se usi il driver 3DConnexion ricorda di disattivare le funzioni associate ai tasti nel pannello di controllo 3DConnexion.</translation>
    </message>
    <message>
        <source>Axis</source>
        <translation>Asse</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Tasti</translation>
    </message>
</context>
<context>
    <name>TolvaneDialog</name>
    <message>
        <source>Tolvane exporter for Lumeo Preview
Please enter required case informations</source>
        <translation>Esportazione Tolvane per Lumeo Preview
Inserisci le informazioni richieste sul caso</translation>
    </message>
    <message>
        <source>Patient name</source>
        <translation>Nome del paziente</translation>
    </message>
    <message>
        <source>please insert patient name</source>
        <translation>inserisci il nome del paziente</translation>
    </message>
    <message>
        <source>Case ID</source>
        <translation>ID del caso</translation>
    </message>
    <message>
        <source>please enter the case ID</source>
        <translation>inserisci l&apos;ID del caso</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Colore</translation>
    </message>
    <message>
        <source>please enter the defined color</source>
        <translation>inserisci il colore definito</translation>
    </message>
</context>
<context>
    <name>Tools3D</name>
    <message>
        <source>This object is a reference model
and can not be modified!</source>
        <translation>Questo oggetto è un modello di riferimento
e non può essere modificato!</translation>
    </message>
</context>
<context>
    <name>TransferBite</name>
    <message>
        <source>The bite solid is not closed.</source>
        <translation>Il solido della mascherina di trasferimento non è chiuso.</translation>
    </message>
    <message>
        <source>The bite solid does not reach past the arch.</source>
        <translation>Il solido della mascherina di trasferimento non supera l&apos;arcata.</translation>
    </message>
    <message>
        <source>The holes of the brackets could not be cut.</source>
        <translation>Non è stato possibile ricavare i fori dei bracket.</translation>
    </message>
    <message>
        <source>The cut volumes of the brackets could not be joined.</source>
        <translation>Non è stato possibile unire i volumi di taglio dei bracket.</translation>
    </message>
    <message>
        <source>The working arch or the bite solid is missing.</source>
        <translation>Manca l&apos;arcata di lavoro o il solido della mascherina di trasferimento.</translation>
    </message>
</context>
<context>
    <name>TreeViewFrame</name>
    <message>
        <source>Finish the current operation before starting Measures</source>
        <translation>Termina l&apos;operazione corrente prima di avviare le Misure</translation>
    </message>
    <message>
        <source>Finish the current operation before starting Annotations</source>
        <translation>Termina l&apos;operazione corrente prima di avviare le Annotazioni</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Toggle annotation view</source>
        <translation>Mostra/nascondi le annotazioni</translation>
    </message>
    <message>
        <source>Edit annotations</source>
        <translation>Modifica le annotazioni</translation>
    </message>
    <message>
        <source>Measuring tools</source>
        <translation>Strumenti di misura</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Guida</translation>
    </message>
    <message>
        <source>Upper Arch</source>
        <translation>Arcata superiore</translation>
    </message>
    <message>
        <source>Brackets</source>
        <translation>Bracket</translation>
    </message>
    <message>
        <source>Jigs</source>
        <translation>Jig</translation>
    </message>
    <message>
        <source>Left bar</source>
        <translation>Barra sinistra</translation>
    </message>
    <message>
        <source>Right bar</source>
        <translation>Barra destra</translation>
    </message>
    <message>
        <source>Lower Arch</source>
        <translation>Arcata inferiore</translation>
    </message>
    <message>
        <source>Expander</source>
        <translation>Espansore</translation>
    </message>
    <message>
        <source>FrameWork</source>
        <translation>Struttura</translation>
    </message>
    <message>
        <source>Supports</source>
        <translation>Supporti</translation>
    </message>
    <message>
        <source>TADs</source>
        <translation>TAD</translation>
    </message>
    <message>
        <source>Fasteners</source>
        <translation>Fissaggi</translation>
    </message>
    <message>
        <source>Unloading areas</source>
        <translation>Aree di scarico</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Version %1 of %2 has been released!</source>
        <translation>È stata rilasciata la versione %1 di %2!</translation>
    </message>
    <message>
        <source>Would you like to download the update now? This is a mandatory update, exiting now will close the application</source>
        <translation>Vuoi scaricare l&apos;aggiornamento ora? Questo aggiornamento è obbligatorio: uscendo ora l&apos;applicazione verrà chiusa</translation>
    </message>
    <message>
        <source>Would you like to download the update now?</source>
        <translation>Vuoi scaricare l&apos;aggiornamento ora?</translation>
    </message>
    <message>
        <source>No updates are available for the moment</source>
        <translation>Al momento non sono disponibili aggiornamenti</translation>
    </message>
    <message>
        <source>Congratulations! You are running the latest version of %1</source>
        <translation>Complimenti! Stai usando la versione più recente di %1</translation>
    </message>
    <message>
        <source>The update server could not be reached: its address is not a secure (HTTPS) one.</source>
        <translation>Impossibile raggiungere il server degli aggiornamenti: il suo indirizzo non è sicuro (HTTPS).</translation>
    </message>
    <message>
        <source>The update server could not be reached: it redirected more than %1 times.</source>
        <translation>Impossibile raggiungere il server degli aggiornamenti: ha reindirizzato più di %1 volte.</translation>
    </message>
    <message>
        <source>The update server could not be reached: it redirected to an address that is not a secure (HTTPS) one.</source>
        <translation>Impossibile raggiungere il server degli aggiornamenti: ha reindirizzato a un indirizzo non sicuro (HTTPS).</translation>
    </message>
    <message>
        <source>The update server&apos;s certificate is not trusted: %1.</source>
        <translation>Il certificato del server degli aggiornamenti non è attendibile: %1.</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation>Impossibile raggiungere il server degli aggiornamenti: %1.</translation>
    </message>
    <message>
        <source>The update server sent no update list: %1.</source>
        <translation>Il server degli aggiornamenti non ha inviato un elenco di aggiornamenti: %1.</translation>
    </message>
    <message>
        <source>The check for updates did not complete</source>
        <translation>La verifica degli aggiornamenti non si è conclusa</translation>
    </message>
</context>
<context>
    <name>WebServiceClient</name>
    <message>
        <source>Missing connection</source>
        <translation>Connessione assente</translation>
    </message>
    <message>
        <source>Cannot open structure file: %1</source>
        <translation>Impossibile aprire il file della struttura: %1</translation>
    </message>
    <message>
        <source>Cannot open anatomical model file: %1</source>
        <translation>Impossibile aprire il file del modello anatomico: %1</translation>
    </message>
</context>
<context>
    <name>Wizard</name>
    <message>
        <source>Workflow definition
&amp;&amp; models import</source>
        <translation>Definizione del flusso
&amp;&amp; importazione modelli</translation>
    </message>
    <message>
        <source>This step is not available in this version of the program</source>
        <translation>Questo passo non è disponibile in questa versione del programma</translation>
    </message>
    <message>
        <source>Pyrelle
%1</source>
        <translation>Pyrelle
%1</translation>
    </message>
    <message>
        <source>Try Pyrelle!</source>
        <translation>Prova Pyrelle!</translation>
    </message>
    <message>
        <source>Taken into care.</source>
        <translation>Preso in carico.</translation>
    </message>
    <message>
        <source>Request for review.</source>
        <translation>Richiesta di revisione.</translation>
    </message>
    <message>
        <source>To be confirmed.</source>
        <translation>Da confermare.</translation>
    </message>
    <message>
        <source>In progress.</source>
        <translation>In lavorazione.</translation>
    </message>
    <message>
        <source>Shipped.</source>
        <translation>Spedito.</translation>
    </message>
    <message>
        <source>Completed.</source>
        <translation>Completato.</translation>
    </message>
    <message>
        <source>REJECTED!</source>
        <translation>RIFIUTATO!</translation>
    </message>
    <message>
        <source>Models
orientation</source>
        <translation>Orientamento
dei modelli</translation>
    </message>
    <message>
        <source>Bands
definition</source>
        <translation>Definizione
delle bande</translation>
    </message>
    <message>
        <source>Arms
definition</source>
        <translation>Definizione
dei bracci</translation>
    </message>
    <message>
        <source>Support
definition</source>
        <translation>Definizione
del supporto</translation>
    </message>
    <message>
        <source>Review &amp;&amp;
Export</source>
        <translation>Revisione &amp;&amp;
esportazione</translation>
    </message>
    <message>
        <source>TADS
Identification</source>
        <translation>Identificazione
dei TAD</translation>
    </message>
    <message>
        <source>Retainer
definition</source>
        <translation>Definizione
della contenzione</translation>
    </message>
    <message>
        <source>Holes
definition</source>
        <translation>Definizione
dei fori</translation>
    </message>
    <message>
        <source>Additional arms
definition</source>
        <translation>Definizione dei
bracci aggiuntivi</translation>
    </message>
    <message>
        <source>Supports
definition</source>
        <translation>Definizione
dei supporti</translation>
    </message>
    <message>
        <source>Shapes
definition</source>
        <translation>Definizione
delle forme</translation>
    </message>
    <message>
        <source>Unloading areas
definition</source>
        <translation>Definizione delle
aree di scarico</translation>
    </message>
    <message>
        <source>Unloading bars
definition</source>
        <translation>Definizione delle
barre di scarico</translation>
    </message>
    <message>
        <source>Refinement of
models shape</source>
        <translation>Rifinitura della
forma dei modelli</translation>
    </message>
    <message>
        <source>Shape
definition</source>
        <translation>Definizione
della forma</translation>
    </message>
    <message>
        <source>Refinement &amp;&amp;
Export</source>
        <translation>Rifinitura &amp;&amp;
esportazione</translation>
    </message>
    <message>
        <source>Face mask
definition</source>
        <translation>Definizione della
maschera facciale</translation>
    </message>
    <message>
        <source>Teeth
segmentation</source>
        <translation>Segmentazione
dei denti</translation>
    </message>
    <message>
        <source>Brackets
editing</source>
        <translation>Modifica
dei bracket</translation>
    </message>
    <message>
        <source>Transfer bite
definition</source>
        <translation>Definizione della
mascherina di trasferimento</translation>
    </message>
    <message>
        <source>Digital Distalizer
definition</source>
        <translation>Definizione del
Digital Distalizer</translation>
    </message>
    <message>
        <source>Transfer bites
definition</source>
        <translation>Definizione delle
mascherine di trasferimento</translation>
    </message>
    <message>
        <source>Brackets editing
&amp;&amp; Export</source>
        <translation>Modifica dei bracket
&amp;&amp; esportazione</translation>
    </message>
    <message>
        <source>K3282-xxD 4 arms</source>
        <translation>K3282-xxD 4 bracci</translation>
    </message>
    <message>
        <source>K3282-xxD position
definition</source>
        <translation>Definizione posizione
K3282-xxD</translation>
    </message>
    <message>
        <source>K3158-xxD 4 arms</source>
        <translation>K3158-xxD 4 bracci</translation>
    </message>
    <message>
        <source>K3158-xxD position
definition</source>
        <translation>Definizione posizione
K3158-xxD</translation>
    </message>
    <message>
        <source>K3282-xxD
scanbody aligned</source>
        <translation>K3282-xxD
allineato su scan body</translation>
    </message>
    <message>
        <source>K3282-xxD
TAD heads</source>
        <translation>K3282-xxD
teste dei TAD</translation>
    </message>
    <message>
        <source>K3282-xxD with
manually aligned</source>
        <translation>K3282-xxD
allineato manualmente</translation>
    </message>
    <message>
        <source>K3282-xxD
TAD heads aligned</source>
        <translation>K3282-xxD
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>K3282-xxD
manually aligned</source>
        <translation>K3282-xxD
allineato manualmente</translation>
    </message>
    <message>
        <source>Tolvane
maxillary arch</source>
        <translation>Tolvane
arcata mascellare</translation>
    </message>
    <message>
        <source>Plenk Expander</source>
        <translation>Plenk Expander</translation>
    </message>
    <message>
        <source>Plenk Expander
position definition</source>
        <translation>Definizione posizione
Plenk Expander</translation>
    </message>
    <message>
        <source>Plenk Self Expander</source>
        <translation>Plenk Self Expander</translation>
    </message>
    <message>
        <source>Plenk Self Expander
position definition</source>
        <translation>Definizione posizione
Plenk Self Expander</translation>
    </message>
    <message>
        <source>K3164-xxD 2 arms
maxillary arch</source>
        <translation>K3164-xxD 2 bracci
arcata mascellare</translation>
    </message>
    <message>
        <source>K3164-xxD position
definition</source>
        <translation>Definizione posizione
K3164-xxD</translation>
    </message>
    <message>
        <source>Tolvane
mandibular arch</source>
        <translation>Tolvane
arcata mandibolare</translation>
    </message>
    <message>
        <source>K3164-xxD 2 arms
mandibular arch</source>
        <translation>K3164-xxD 2 bracci
arcata mandibolare</translation>
    </message>
    <message>
        <source>Plenk Expander
Distalizer
scanbody aligned</source>
        <translation>Plenk Expander
Distalizer
allineato su scan body</translation>
    </message>
    <message>
        <source>Plenk Expander
Distalizer
TAD heads aligned</source>
        <translation>Plenk Expander
Distalizer
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>Plenk Expander
Distalizer
manually aligned</source>
        <translation>Plenk Expander
Distalizer
allineato manualmente</translation>
    </message>
    <message>
        <source>K3282-xxD 2 arms</source>
        <translation>K3282-xxD 2 bracci</translation>
    </message>
    <message>
        <source>K3158Dxx 4 arms</source>
        <translation>K3158Dxx 4 bracci</translation>
    </message>
    <message>
        <source>K3158Dxx
position definition</source>
        <translation>Definizione posizione
K3158Dxx</translation>
    </message>
    <message>
        <source>Loomset
maxillary arch</source>
        <translation>Loomset
arcata mascellare</translation>
    </message>
    <message>
        <source>Loomset
mandibular arch</source>
        <translation>Loomset
arcata mandibolare</translation>
    </message>
    <message>
        <source>Plenk Self Expander
Distalizer
scanbody aligned</source>
        <translation>Plenk Self Expander
Distalizer
allineato su scan body</translation>
    </message>
    <message>
        <source>Plenk SelfExpander
position definition</source>
        <translation>Definizione posizione
Plenk SelfExpander</translation>
    </message>
    <message>
        <source>Plenk Self Expander
Distalizer
TAD heads aligned</source>
        <translation>Plenk Self Expander
Distalizer
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>Plenk Self Expander
Distalizer
manually aligned</source>
        <translation>Plenk Self Expander
Distalizer
allineato manualmente</translation>
    </message>
    <message>
        <source>K4465-xxD 2 arms
maxillary arch</source>
        <translation>K4465-xxD 2 bracci
arcata mascellare</translation>
    </message>
    <message>
        <source>K4465-xxD position
definition</source>
        <translation>Definizione posizione
K4465-xxD</translation>
    </message>
    <message>
        <source>K3177-xxD 2 arms
mandibular arch</source>
        <translation>K3177-xxD 2 bracci
arcata mandibolare</translation>
    </message>
    <message>
        <source>K3177-xxD position
definition</source>
        <translation>Definizione posizione
K3177-xxD</translation>
    </message>
    <message>
        <source>Loomset with TADs
maxillary arch
scanbody aligned</source>
        <translation>Loomset con TAD
arcata mascellare
allineato su scan body</translation>
    </message>
    <message>
        <source>Loomset with TADs
maxillary arch
TAD heads aligned</source>
        <translation>Loomset con TAD
arcata mascellare
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>Loomset with TADs
maxillary arch
manually aligned</source>
        <translation>Loomset con TAD
arcata mascellare
allineato manualmente</translation>
    </message>
    <message>
        <source>PARLO K3282-xxD
scanbody aligned</source>
        <translation>PARLO K3282-xxD
allineato su scan body</translation>
    </message>
    <message>
        <source>PARLO K3282-xxD
position definition</source>
        <translation>Definizione posizione
PARLO K3282-xxD</translation>
    </message>
    <message>
        <source>PARLO K3282-xxD
TAD heads aligned</source>
        <translation>PARLO K3282-xxD
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>PARLO K3282-xxD
manually aligned</source>
        <translation>PARLO K3282-xxD
allineato manualmente</translation>
    </message>
    <message>
        <source>Face
Mask</source>
        <translation>Maschera
facciale</translation>
    </message>
    <message>
        <source>K4465-xxD Distalizer
scanbody aligned</source>
        <translation>K4465-xxD Distalizer
allineato su scan body</translation>
    </message>
    <message>
        <source>K4465-xxD Distalizer
position definition</source>
        <translation>Definizione posizione
K4465-xxD Distalizer</translation>
    </message>
    <message>
        <source>K4465-xxD Distalizer
TAD heads aligned</source>
        <translation>K4465-xxD Distalizer
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>K4465-xxD Distalizer
manually aligned</source>
        <translation>K4465-xxD Distalizer
allineato manualmente</translation>
    </message>
    <message>
        <source>K3282-xxD K4465-xxD
scanbody aligned</source>
        <translation>K3282-xxD K4465-xxD
allineato su scan body</translation>
    </message>
    <message>
        <source>K3282-xxD - K4465-xxD
position definition</source>
        <translation>Definizione posizione
K3282-xxD - K4465-xxD</translation>
    </message>
    <message>
        <source>K3282-xxD K4465-xxD
TAD heads aligned</source>
        <translation>K3282-xxD K4465-xxD
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>K3282-xxD K4465-xxD
manually aligned</source>
        <translation>K3282-xxD K4465-xxD
allineato manualmente</translation>
    </message>
    <message>
        <source>Indirect
bonding</source>
        <translation>Bonding
indiretto</translation>
    </message>
    <message>
        <source>K3349D-xxD
scanbody aligned</source>
        <translation>K3349D-xxD
allineato su scan body</translation>
    </message>
    <message>
        <source>K3349-xxD position
definition</source>
        <translation>Definizione posizione
K3349-xxD</translation>
    </message>
    <message>
        <source>K3349D-xxD
TAD heads aligned</source>
        <translation>K3349D-xxD
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>K3349D-xxD
manually aligned</source>
        <translation>K3349D-xxD
allineato manualmente</translation>
    </message>
    <message>
        <source>K3349-xxD 4 arms</source>
        <translation>K3349-xxD 4 bracci</translation>
    </message>
    <message>
        <source>Plenk Self Expander
Anatomica 4 arms</source>
        <translation>Plenk Self Expander
Anatomica 4 bracci</translation>
    </message>
    <message>
        <source>Plenk Self Expander Anatomico
position definition</source>
        <translation>Definizione posizione
Plenk Self Expander Anatomico</translation>
    </message>
    <message>
        <source>Mini Plenk Self Expander
bilateral distalizer
scanbody aligned</source>
        <translation>Mini Plenk Self Expander
distalizzatore bilaterale
allineato su scan body</translation>
    </message>
    <message>
        <source>Mini Plenk Self Expander
position definition</source>
        <translation>Definizione posizione
Mini Plenk Self Expander</translation>
    </message>
    <message>
        <source>Mini Plenk Self Expander
bilateral distalizer
TAD heads aligned</source>
        <translation>Mini Plenk Self Expander
distalizzatore bilaterale
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>Mini Plenk Self Expander
bilateral distalizer
manually aligned</source>
        <translation>Mini Plenk Self Expander
distalizzatore bilaterale
allineato manualmente</translation>
    </message>
    <message>
        <source>Digital Distalizer</source>
        <translation>Digital Distalizer</translation>
    </message>
    <message>
        <source>Mini Plenk
Self Expander
Distalizer</source>
        <translation>Mini Plenk
Self Expander
Distalizer</translation>
    </message>
    <message>
        <source>Left Mini Plenk Self Expander
left distalizer
scanbody aligned</source>
        <translation>Mini Plenk Self Expander sinistro
distalizzatore sinistro
allineato su scan body</translation>
    </message>
    <message>
        <source>Left Mini Plenk Self Expander
left distalizer
TAD heads aligned</source>
        <translation>Mini Plenk Self Expander sinistro
distalizzatore sinistro
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>Left Mini Plenk Self Expander
left distalizer
manually aligned</source>
        <translation>Mini Plenk Self Expander sinistro
distalizzatore sinistro
allineato manualmente</translation>
    </message>
    <message>
        <source>Right Mini Plenk Self Expander
right distalizer
scanbody aligned</source>
        <translation>Mini Plenk Self Expander destro
distalizzatore destro
allineato su scan body</translation>
    </message>
    <message>
        <source>Right Mini Plenk Self Expander
right distalizer
TAD heads aligned</source>
        <translation>Mini Plenk Self Expander destro
distalizzatore destro
allineato su teste dei TAD</translation>
    </message>
    <message>
        <source>Right Mini Plenk Self Expander
right distalizer
manually aligned</source>
        <translation>Mini Plenk Self Expander destro
distalizzatore destro
allineato manualmente</translation>
    </message>
    <message>
        <source>K3296Dxx 4 arms</source>
        <translation>K3296Dxx 4 bracci</translation>
    </message>
    <message>
        <source>K3296Dxx position
definition</source>
        <translation>Definizione posizione
K3296Dxx</translation>
    </message>
    <message>
        <source>K3296Dxx 2 arms</source>
        <translation>K3296Dxx 2 bracci</translation>
    </message>
    <message>
        <source>Bracket
tray</source>
        <translation>Bracket
tray</translation>
    </message>
    <message>
        <source>This step comes after a step that is not available in this version of the program</source>
        <translation>Questo passo segue un passo che non è disponibile in questa versione del programma</translation>
    </message>
    <message>
        <source>Melvo</source>
        <translation>Melvo</translation>
    </message>
</context>
<context>
    <name>WorkerExporter</name>
    <message>
        <source>its surface is not manifold (an edge or corner shared by too many faces)</source>
        <translation>la sua superficie non è manifold (un lato o un vertice condiviso da troppe facce)</translation>
    </message>
    <message>
        <source>it is not closed (%1 open edges)</source>
        <translation>non è chiuso (%1 lati aperti)</translation>
    </message>
    <message>
        <source>it crosses itself (%1 pairs of faces)</source>
        <translation>si autointerseca (%1 coppie di facce)</translation>
    </message>
    <message>
        <source>its faces are turned inward</source>
        <translation>le sue facce sono rivolte verso l&apos;interno</translation>
    </message>
    <message>
        <source>%1 was not written: %2.</source>
        <translation>%1 non è stato scritto: %2.</translation>
    </message>
    <message>
        <source>band %1</source>
        <translation>banda %1</translation>
    </message>
    <message>
        <source>support bar %1</source>
        <translation>barra di supporto %1</translation>
    </message>
    <message>
        <source>the arm &quot;%1&quot;</source>
        <translation>il braccio &quot;%1&quot;</translation>
    </message>
    <message>
        <source>additional arm %1</source>
        <translation>braccio aggiuntivo %1</translation>
    </message>
    <message>
        <source>the frame label</source>
        <translation>l&apos;etichetta della struttura</translation>
    </message>
    <message>
        <source>the model tag</source>
        <translation>la targhetta del modello</translation>
    </message>
    <message>
        <source>the tag plate</source>
        <translation>la piastrina identificativa</translation>
    </message>
    <message>
        <source>%1 and %2 do not join the rest of the appliance</source>
        <translation>%1 e %2 non si uniscono al resto dell&apos;apparecchio</translation>
    </message>
    <message>
        <source>%1 does not join the rest of the appliance</source>
        <translation>%1 non si unisce al resto dell&apos;apparecchio</translation>
    </message>
    <message>
        <source>a part of it</source>
        <translation>una sua parte</translation>
    </message>
    <message>
        <source>%1 was not written: %2. Change the design so that it touches the appliance, build the framework again and export.</source>
        <translation>%1 non è stato scritto: %2. Modificare il progetto in modo che tocchi l&apos;apparecchio, ricostruire la struttura ed esportare.</translation>
    </message>
    <message>
        <source>%1 was not written: the arch model could not be given its base.</source>
        <translation>%1 non è stato scritto: non è stato possibile dare la base al modello dell&apos;arcata.</translation>
    </message>
    <message>
        <source>%1 was not written: joining the bracket seats to the arch model failed.</source>
        <translation>%1 non è stato scritto: l&apos;unione delle sedi dei bracket al modello dell&apos;arcata non è riuscita.</translation>
    </message>
    <message>
        <source>%1 was not written: the seats of the brackets on %2 could not be joined to the arch model.</source>
        <translation>%1 non è stato scritto: non è stato possibile unire al modello dell&apos;arcata le sedi dei bracket su %2.</translation>
    </message>
    <message>
        <source>The compacted structure could not be joined: the new bar between its two halves does not meet both of them (the support bar is drawn %1 mm away from the bands). Untick &quot;Export compacted loomset&quot; to export the structure as it is designed, or draw the support bar from band to band and export again.</source>
        <translation>Non è stato possibile unire la struttura compattata: la nuova barra tra le sue due metà non le raggiunge entrambe (la barra di supporto è disegnata a %1 mm dalle bande). Togli la spunta da &quot;Esporta il loomset compattato&quot; per esportare la struttura come è progettata, oppure disegna la barra di supporto da banda a banda ed esporta di nuovo.</translation>
    </message>
    <message>
        <source>the ring of the TAD &quot;%1&quot;</source>
        <translation>l&apos;anello del TAD &quot;%1&quot;</translation>
    </message>
    <message>
        <source>a fragment of %1</source>
        <translation>un frammento di %1</translation>
    </message>
    <message>
        <source>a piece that belongs to no part of the design (shown in red on the view)</source>
        <translation>un pezzo che non appartiene a nessuna parte del progetto (mostrato in rosso nella vista)</translation>
    </message>
    <message>
        <source>%1 pieces that belong to no part of the design (shown in red on the view)</source>
        <translation>%1 pezzi che non appartengono a nessuna parte del progetto (mostrati in rosso nella vista)</translation>
    </message>
    <message>
        <source>%1 do not join the rest of the appliance</source>
        <translation>%1 non si uniscono al resto dell&apos;apparecchio</translation>
    </message>
</context>
<context>
    <name>customOpenGLMessageBox</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titolo</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Applica</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>scBracketPositioner</name>
    <message>
        <source>The transfer bite needs at least three segmented teeth of the arch.</source>
        <translation>La mascherina di trasferimento richiede almeno tre denti segmentati dell&apos;arcata.</translation>
    </message>
    <message>
        <source>No segmented tooth of the arch carries a bracket: there is no transfer bite to define.</source>
        <translation>Nessun dente segmentato dell&apos;arcata porta un bracket: non c&apos;è alcuna mascherina di trasferimento da definire.</translation>
    </message>
    <message>
        <source>No used bracket has a positioning jig: the level of the transfer bite cannot be set.</source>
        <translation>Nessun bracket usato ha un jig di posizionamento: non è possibile stabilire il livello della mascherina di trasferimento.</translation>
    </message>
    <message>
        <source>The first molar or its jig is missing: the transfer bite of that side cannot be defined.</source>
        <translation>Manca il primo molare o il suo jig: non è possibile definire la mascherina di trasferimento di quel lato.</translation>
    </message>
</context>
<context>
    <name>scMelvoEditor</name>
    <message>
        <source>Both boundary curves are needed to make the template.</source>
        <translation>Per costruire la dima servono entrambe le curve di contorno.</translation>
    </message>
    <message>
        <source>Neither boundary runs around the arch.</source>
        <translation>Nessuno dei due contorni gira attorno all&apos;arcata.</translation>
    </message>
    <message>
        <source>The upper boundary does not run around the arch.</source>
        <translation>Il contorno superiore non gira attorno all&apos;arcata.</translation>
    </message>
    <message>
        <source>The lower boundary does not run around the arch.</source>
        <translation>Il contorno inferiore non gira attorno all&apos;arcata.</translation>
    </message>
    <message>
        <source>Draw a boundary along the inner side of the teeth from one end of the arch to the other and back along the outer side, so that it crosses the middle of the arch twice in front, and end it next to its first point.</source>
        <translation>Disegna il contorno lungo il lato interno dei denti da un&apos;estremità dell&apos;arcata all&apos;altra e ritorna lungo il lato esterno, in modo che attraversi due volte il centro dell&apos;arcata davanti, e terminalo vicino al suo primo punto.</translation>
    </message>
</context>
<context>
    <name>tads</name>
    <message>
        <source>The arch model has no faces.</source>
        <translation>Il modello dell&apos;arcata non ha facce.</translation>
    </message>
    <message>
        <source>No TAD is defined.</source>
        <translation>Nessun TAD è definito.</translation>
    </message>
    <message>
        <source>The shapes around the TADs could not be joined.</source>
        <translation>Non è stato possibile unire le forme attorno ai TAD.</translation>
    </message>
    <message>
        <source>The arch model is not manifold and could not be repaired.</source>
        <translation>Il modello dell&apos;arcata non è manifold e non è stato possibile ripararlo.</translation>
    </message>
    <message>
        <source>The supports of the TADs could not be joined to the arch model.</source>
        <translation>Non è stato possibile unire i supporti dei TAD al modello dell&apos;arcata.</translation>
    </message>
    <message>
        <source>The holes of the TADs could not be cut in the arch model.</source>
        <translation>Non è stato possibile tagliare i fori dei TAD nel modello dell&apos;arcata.</translation>
    </message>
    <message>
        <source>Nothing was left of the arch model.</source>
        <translation>Del modello dell&apos;arcata non è rimasto nulla.</translation>
    </message>
    <message>
        <source>the model has no faces</source>
        <translation>il modello non ha facce</translation>
    </message>
    <message>
        <source>a scan body</source>
        <translation>uno scan body</translation>
    </message>
    <message>
        <source>a TAD head</source>
        <translation>una testa di TAD</translation>
    </message>
    <message>
        <source>no scan body fits the scan there</source>
        <translation>in quel punto la scansione non corrisponde a nessuno scan body</translation>
    </message>
    <message>
        <source>no TAD head fits the scan there</source>
        <translation>in quel punto la scansione non corrisponde a nessuna testa di TAD</translation>
    </message>
    <message>
        <source>the scan lies %1 mm from the surface of %2 fitted there (at most %3 mm is a match)</source>
        <translation>in quel punto la superficie di %2 dista in media %1 mm dalla scansione (corrisponde fino a %3 mm)</translation>
    </message>
    <message>
        <source>%1 fitted there would stand %2° from the palate&apos;s normal (at most %3°)</source>
        <translation>%1 in quel punto formerebbe un angolo di %2° con la normale del palato (al massimo %3°)</translation>
    </message>
</context>
<context>
    <name>tadsides</name>
    <message>
        <source>right</source>
        <translation>destro</translation>
    </message>
    <message>
        <source>left</source>
        <translation>sinistro</translation>
    </message>
    <message>
        <source>That is the TAD &quot;%1&quot;, on the patient&apos;s %2 side: this arm goes to a TAD on the patient&apos;s %3 side.</source>
        <translation>Questo è il TAD &quot;%1&quot;, sul lato %2 del paziente: questo braccio va a un TAD sul lato %3 del paziente.</translation>
    </message>
    <message>
        <source>The TAD &quot;%1&quot; was placed for the patient&apos;s %2 side but stands on the %3 side: the TADs were placed on swapped sides. Place each again on its own side in the TAD step.</source>
        <translation>Il TAD &quot;%1&quot; è stato posizionato per il lato %2 del paziente ma si trova sul lato %3: i TAD sono stati posizionati su lati scambiati. Riposiziona ciascuno sul proprio lato nel passo dei TAD.</translation>
    </message>
</context>
</TS>
